#pragma once
// Rule files: one rule line per line, no check marks.

#include <QString>
#include <QStringList>

namespace rules {

// A NUL ends the content; lines end at CR LF, CR or LF, and a file ending in
// a line break has no empty last rule. The text is UTF-8 when the bytes are
// valid UTF-8 holding non-ASCII, else cp1251. Throws AppError with the
// system's message when the file cannot be read.
QStringList readRuleFile(const QString &path);

// Each line followed by CR LF, in cp1251, or in UTF-8 when cp1251 cannot hold
// the text. Replaces an existing file; throws AppError when it cannot.
void writeRuleFile(const QString &path, const QStringList &lines);

} // namespace rules
