#pragma once
// The small files the program keeps between runs (the places in books, the
// settings): read only from a regular file and only up to a size, so that a
// FIFO at their name cannot hang the start nor a link to a device fill the
// memory; replaced whole by a new file renamed over the name, so that a
// symbolic link there is replaced, never written through.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace keptfile {

// The file's bytes; nothing when it is missing, no regular file (a folder,
// a FIFO, a device, also behind a link) or larger than maxBytes.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

// Puts bytes under path, making its folder; false with the system's reason
// in *error when given. A file or link at path is replaced, not followed.
bool replace(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Reads the file, makes its new bytes from what it holds (nothing when it
// is missing or unreadable, as read() gives) and replaces it, with the
// other programs that update it this way kept out meanwhile: two windows
// saving at once each add their change, neither loses the other's. False
// with the system's reason in *error when it cannot be written.
bool update(const QString &path, qint64 maxBytes,
            const std::function<QByteArray(const std::optional<QByteArray> &)> &change, QString *error = nullptr);

} // namespace keptfile
