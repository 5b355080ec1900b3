#pragma once
// Pulls a document's text out of a filter and appends it to the window line
// by line, letting the window stay responsive in between.

#include "text/DocumentFilter.h"

#include <QString>
#include <QStringView>

#include <functional>

namespace extraction {

using AppendLine = std::function<void(QStringView line)>;
using ProcessEvents = std::function<void()>;

// Characters one GetText call may deliver.
constexpr qsizetype kPieceCapacity = 65536;

// A filter that answers with results outside the known ones keeps being asked
// (GetChunk: its text is read; GetText: more text is asked for), up to this
// many such answers in a row from the same call; the next one in the row
// ends the extraction, so a broken filter can neither hang the window nor
// fill it without end. A known answer from that call starts the count anew.
constexpr int kMaxUnknownInARow = 16;

// Runs Init and the chunk loop over an already loaded filter.
void extractFromFilter(DocumentFilter &filter, const AppendLine &appendLine,
                       const ProcessEvents &processEvents);

// Loads the filter for the document at path and extracts with it; a file
// without a filter extracts nothing. *info, when asked for, receives the
// document's details as documentInfoForFile gives them.
void ExtractDocumentText(const QString &path, const AppendLine &appendLine,
                         const ProcessEvents &processEvents, DocumentInfo *info = nullptr);

// A piece as the window receives it: cut at the first NUL and reduced to what
// cp1251 can show, other characters becoming '?'.
QString windowPiece(QStringView piece);

} // namespace extraction
