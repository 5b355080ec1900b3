#pragma once
// Putting a finished MP3 under its part name. The name is taken when
// anything is there, a symbolic link too (even one pointing nowhere): the
// part then goes elsewhere, and nothing is ever replaced or written through
// a link. When the working folder is on another filesystem the part is
// copied; a copy that fails (a full disk) is removed again, so no truncated
// part is left under a name that looks whole.

#include <QString>
#include <QStringList>

namespace recorder {

enum class Filing { Filed, Taken, Failed };

// Moves source to target. On Failed, *error holds the system's reason.
Filing placePart(const QString &source, const QString &target, QString *error);

// Parts are named as they are filed, before their count is known: with
// four digits while there are at most 9999 of them. The parts of a recording
// of more (target's, in part order) are renamed to the width of their count
// ("0001Tale.mp3" -> "00001Tale.mp3"), so that their names sort in part
// order; a part whose wider name is taken keeps its own, and is named in
// problems. Returns the parts' names after it.
QStringList widenPartNumbers(const QString &target, const QStringList &parts, QStringList *problems);

} // namespace recorder
