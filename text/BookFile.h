#pragma once
// Book text files as the window opens and saves them. Lines end in '\n'
// inside the program and in CR LF on disk.

#include <QString>
#include <QStringView>

namespace bookfile {

// Reads and decodes the whole file (see textcodec::decodeBook). Throws
// AppError with the system's reason when the file cannot be read.
QString load(const QString &path);

// Whether the file is a book of plain text, opened as it is rather than
// extracted as a document: its name says so, or where the name says nothing,
// its content does, as the list of formats has the types of plain text (a
// Markdown file is one). HTML, RTF and FB2 are text inside but documents.
bool isPlainText(const QString &path);

// Writes text as cp1251 with CR LF, or as UTF-8 when cp1251 cannot hold it.
// Throws AppError when the file cannot be written; an existing file is then
// left as it was.
void save(const QString &path, QStringView text);

} // namespace bookfile
