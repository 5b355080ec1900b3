#pragma once
// Whole files in and out, for books, rule lists and dictionaries alike. A
// file that cannot be read or written throws AppError naming the file and
// the system's reason; nothing is changed then.

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

namespace filebytes {

// Files read whole are refused past this size: a device such as /dev/zero
// would otherwise fill the memory.
constexpr qint64 kMaxFileBytes = qint64(512) << 20;

// Opens a regular file for reading without blocking on whatever else a name
// may stand for (a FIFO waits for a writer for ever). Throws AppError for
// what cannot be opened or is not a regular file; a missing file gives null
// when missingIsNull is set.
std::unique_ptr<QFile> openRegular(const QString &path, bool missingIsNull = false);

QByteArray read(const QString &path);
// Written beside the target and renamed over it, so a failed write never
// leaves a half-written file behind.
void write(const QString &path, const QByteArray &bytes);

// Why nothing can be written at path when its folder is missing ("папка
// "/a/b" не существует"); empty when the folder is there. The system only
// says "No such file or directory", which leaves the user guessing which.
QString missingFolderReason(const QString &path);

} // namespace filebytes
