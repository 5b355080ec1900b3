#pragma once
// Whole files in and out, for books, rule lists and dictionaries alike. A
// file that cannot be read or written throws AppError naming the file and
// the system's reason; nothing is changed then.

#include <QByteArray>
#include <QString>

namespace filebytes {

QByteArray read(const QString &path);
// Written beside the target and renamed over it, so a failed write never
// leaves a half-written file behind.
void write(const QString &path, const QByteArray &bytes);

} // namespace filebytes
