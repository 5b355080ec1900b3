#pragma once
// Pulls a document's text out of a filter and hands it to the window piece by
// piece, letting the window stay responsive in between.

#include "text/DocumentFilter.h"
#include "text/DocumentInfo.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace extraction {

// A piece starts a new line, or continues the line of the piece before when
// that one filled the whole buffer: a long paragraph stays one line.
using AppendText = std::function<void(QStringView text, bool continuesLine)>;
using ProcessEvents = std::function<void()>;
using StopRequested = std::function<bool()>;

// Characters one GetText call may deliver.
constexpr qsizetype kPieceCapacity = 65536;

// A document is cut here (line breaks count one each): small archives can
// expand to far more text than a window can hold or anyone would listen to.
constexpr qint64 kMaxCharacters = qint64(64) << 20;

// A filter that answers with results outside the known ones keeps being asked
// (GetChunk: its text is read; GetText: more text is asked for), up to this
// many such answers in a row from the same call; the next one in the row
// ends the extraction, so a broken filter can neither hang the window nor
// fill it without end. A known answer from that call starts the count anew.
constexpr int kMaxUnknownInARow = 16;

enum class Outcome {
    Complete,  // the filter ran to its end
    NoFilter,  // no filter reads this kind of file
    Damaged,   // the filter could not make sense of the document
    Protected, // a password stopped the filter
    Refused,   // the document forbids taking its text
    Stopped,   // the caller asked to stop
    TooLong,   // cut at kMaxCharacters
};

struct Result
{
    Outcome outcome = Outcome::Complete;
    qint64 characters = 0;   // as appended, each new line after the first counting one
    bool hasText = false;    // anything but white space came
    DocumentInfo info;       // the document's details (ExtractDocumentText only)
};

struct Sink
{
    AppendText append;
    ProcessEvents processEvents; // optional
    StopRequested stopRequested; // optional; asked after each event pass
};

// Runs Init and the chunk loop over an already loaded filter on this thread.
Result extractFromFilter(DocumentFilter &filter, const Sink &sink);

// Loads the filter for the document at path and runs it on a worker thread,
// one document at a time; this thread receives the pieces in order and
// processes its events meanwhile, so a page that takes seconds to decode
// leaves the window live. Throws AppError when the file cannot be read at all
// (see loadDocumentFilter).
Result ExtractDocumentText(const QString &path, const Sink &sink);

// A piece as the window receives it: cut at the first NUL, every other
// character kept.
QString windowPiece(QStringView piece);

// What to tell the user after an extraction, or an empty string when the
// text speaks for itself.
QString outcomeMessage(const QString &path, const Result &result);

} // namespace extraction
