#pragma once
// Dictionary files on disk: always cp1251 and handled as bytes, so whatever a
// file holds (the unassigned byte 0x98 included) is written back unchanged.

#include <QByteArray>
#include <QList>
#include <QString>

namespace dictionary {

// The fixed 27-line header written before every saved dictionary, in cp1251,
// each line ended by a lone LF (1681 bytes).
const QByteArray &dictionaryHeader();

// The lines of a dictionary file: a NUL ends the content, lines end at CR LF,
// CR or LF. Throws AppError with the system's message when it cannot be read.
QList<QByteArray> readDictionaryFile(const QString &path);

// Header, then every line followed by CR LF. Replaces an existing file.
// Throws AppError with the system's message when it cannot be written.
void writeDictionaryFile(const QString &path, const QList<QByteArray> &lines);

} // namespace dictionary
