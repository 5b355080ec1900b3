#pragma once
// Putting a finished MP3 under its part name. The name is taken when
// anything is there, a symbolic link too (even one pointing nowhere): the
// part then goes elsewhere, and nothing is ever replaced or written through
// a link. When the working folder is on another filesystem the part is
// copied; a copy that fails (a full disk) is removed again, so no truncated
// part is left under a name that looks whole.

#include <QString>

#include <functional>

namespace recorder {

enum class Filing { Filed, Taken, Failed };

// Writes one chunk as ::write does; an empty function means ::write.
using ChunkWriter = std::function<qint64(int fd, const char *data, qint64 size)>;

// Moves source to target. On Failed, *error holds the system's reason.
// With a writer the part is always copied (tests run it out of room).
Filing placePart(const QString &source, const QString &target, const ChunkWriter &writer,
                 QString *error);

} // namespace recorder
