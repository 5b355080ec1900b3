#pragma once
// A book's text read from its file the one way the recorders read it (the
// window's batch and the command line alike): a plain text file as it is,
// any other document through its reader, with its title, author and
// chapters.

#include "text/DocumentInfo.h"

#include <QString>

#include <functional>

namespace booksource {

// Why path cannot be read as a file: the system's reason (in the locale's
// language) for a folder or a failed open, a phrase of ours for a device or
// a FIFO; empty for a readable regular file.
QString unreadableReason(const QString &path, bool russian = true);

// The book's text with '\n' line breaks: a plain text file as it is (see
// bookfile::isPlainText), every other file through its document reader. A
// plain text file has no details of its own: it is named by its recording.
// Throws AppError for a file that cannot be read or yields no text. What was
// lost of a document read in part goes to *incomplete when given.
// processEvents, when given, runs between the document's paragraphs, so
// that a window stays live while a long document is read. Once
// stopRequested turns true the extraction ends, and the text is empty.
QString loadBookText(const QString &path, DocumentInfo *info, bool russian = true, QString *incomplete = nullptr,
                     const std::function<void()> &processEvents = {},
                     const std::function<bool()> &stopRequested = {});

} // namespace booksource
