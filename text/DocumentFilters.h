#pragma once
// The program's document filters, one per format. Each reads the file only
// when Init is called; a file it cannot make sense of fails Init or ends
// early, never throws.

#include "text/DocumentFilter.h"

#include <QString>

#include <memory>

std::unique_ptr<DocumentFilter> makePlainTextFilter(const QString &path);
std::unique_ptr<DocumentFilter> makePdfFilter(const QString &path);
// Whether the file parses as a PDF (a locked one included).
bool pdfOpens(const QString &path);
std::unique_ptr<DocumentFilter> makeDocxFilter(const QString &path);
std::unique_ptr<DocumentFilter> makeOdtFilter(const QString &path);
std::unique_ptr<DocumentFilter> makeEpubFilter(const QString &path);
// A FictionBook file, or a ZIP archive holding one.
std::unique_ptr<DocumentFilter> makeFb2Filter(const QString &path);
std::unique_ptr<DocumentFilter> makeHtmlFilter(const QString &path);
std::unique_ptr<DocumentFilter> makeRtfFilter(const QString &path);
// An encrypted office document (an OLE container where a ZIP is expected):
// its text is behind a password.
std::unique_ptr<DocumentFilter> makeProtectedDocumentFilter();
