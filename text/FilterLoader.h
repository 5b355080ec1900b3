#pragma once
// Picks the document filter for a file by what the file holds and, where the
// content leaves it open, by its name.

#include "text/DocumentFilter.h"

#include <QString>

#include <memory>

// Null when no filter reads this kind of file (or the file cannot be read).
std::unique_ptr<DocumentFilter> loadDocumentFilter(const QString &path);
