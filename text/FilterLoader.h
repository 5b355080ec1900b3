#pragma once
// Picks the document filter for a file by what the file holds and, where the
// content leaves it open, by its name.

#include "text/DocumentFilter.h"

#include <QString>

#include <memory>

// Null when no filter reads this kind of file or the file does not exist; a
// filter that fails Init when the name promises a format the content does
// not bear out. Throws AppError for what is not a regular file or cannot be
// opened.
std::unique_ptr<DocumentFilter> loadDocumentFilter(const QString &path);
