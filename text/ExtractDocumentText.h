#pragma once
// Reads a document's paragraphs on a worker thread and hands them to the
// window line by line, letting the window stay responsive in between.

#include "text/DocumentInfo.h"
#include "text/DocumentReader.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace extraction {

// One paragraph of the document, one line of the window.
using AppendLine = std::function<void(QStringView line)>;
using ProcessEvents = std::function<void()>;
using StopRequested = std::function<bool()>;

// A document is cut here (line breaks count one each): small archives can
// expand to far more text than a window can hold or anyone would listen to.
constexpr qint64 kMaxCharacters = qint64(64) << 20;

struct Result
{
    ReadOutcome outcome = ReadOutcome::Complete;
    qint64 characters = 0;   // as appended, each new line after the first counting one
    bool hasText = false;    // anything but white space came
    QStringList lost;        // what the reader could not read (see DocumentReader::losses)
    // The document's details, the table of contents made of the headings
    // that came.
    DocumentInfo info;
};

struct Sink
{
    AppendLine append;
    ProcessEvents processEvents; // optional
    StopRequested stopRequested; // optional; asked after each event pass
};

// Opens the reader and runs it to its end on this thread, an event pass
// after each paragraph. The details in the result are the reader's as found.
Result extractFromReader(DocumentReader &reader, const Sink &sink);

// Loads the reader for the document at path and runs it on a worker thread,
// one document at a time; this thread receives the lines in order and
// processes its events meanwhile, so a page that takes seconds to decode
// leaves the window live. Throws AppError when the file cannot be read at all
// (see loadDocumentReader).
Result ExtractDocumentText(const QString &path, const Sink &sink);

// A paragraph as the window receives it: cut at the first NUL, every other
// character kept.
QString windowLine(QStringView paragraph);

// What to tell the user after an extraction, or an empty string when the
// text speaks for itself.
QString outcomeMessage(const QString &path, const Result &result);

} // namespace extraction
