#pragma once
// Picks the document reader for a file by what the file holds and, where the
// content leaves it open, by its name.

#include "text/DocumentReader.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

// Null when no reader reads this kind of file or the file does not exist; a
// reader that fails to open when the name promises a format the content does
// not bear out. Throws AppError for what is not a regular file or cannot be
// opened.
std::unique_ptr<DocumentReader> loadDocumentReader(const QString &path);

// Whether a file that begins with head is text as "Открыть" reads it: no NUL
// (UTF-16 aside) and hardly any control characters.
bool looksLikeText(QByteArrayView head);
