#pragma once
// The program's document readers, one per format. Each reads the file only
// when opened; a file it cannot make sense of fails the opening or ends
// early, never throws.

#include "text/DocumentReader.h"

#include <QString>

#include <memory>

std::unique_ptr<DocumentReader> makePlainTextReader(const QString &path);
std::unique_ptr<DocumentReader> makePdfReader(const QString &path);
// Whether the file parses as a PDF (a locked one included).
bool pdfOpens(const QString &path);
std::unique_ptr<DocumentReader> makeDocxReader(const QString &path);
std::unique_ptr<DocumentReader> makeOdtReader(const QString &path);
std::unique_ptr<DocumentReader> makeEpubReader(const QString &path);
// A FictionBook file, or a ZIP archive holding one.
std::unique_ptr<DocumentReader> makeFb2Reader(const QString &path);
std::unique_ptr<DocumentReader> makeHtmlReader(const QString &path);
// The paragraphs of an HTML page's bytes, read as the HTML reader reads a file.
QList<Paragraph> htmlPageParagraphs(const QByteArray &bytes);
std::unique_ptr<DocumentReader> makeRtfReader(const QString &path);
// A reader that opens to the given outcome and reads nothing: an encrypted
// office document (an OLE container where a ZIP is expected) is behind a
// password, one whose name promises a format its content does not bear out
// is damaged.
std::unique_ptr<DocumentReader> makeUnreadableDocument(ReadOutcome why);
