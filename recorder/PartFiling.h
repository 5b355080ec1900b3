#pragma once
// Putting a finished MP3 under its part name. The name is taken when
// anything is there, a symbolic link too (even one pointing nowhere): the
// part then goes elsewhere, and nothing is ever replaced or written through
// a link. When the working folder is on another filesystem the part is
// copied; a copy that fails (a full disk) is removed again, so no truncated
// part is left under a name that looks whole.

#include <QString>

namespace recorder {

enum class Filing { Filed, Taken, Failed };

// Moves source to target. On Failed, *error holds the system's reason.
Filing placePart(const QString &source, const QString &target, QString *error);

} // namespace recorder
