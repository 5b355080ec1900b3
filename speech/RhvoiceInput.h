#pragma once
// What RHVoice is given for a text with the voice's marks: a stress mark
// after a vowel becomes the engine's «+» before it, phoneme codes (which the
// engine cannot read) and control characters go, and a «+» of the text itself
// cannot stress anything. The engine counts its events in bytes of this
// UTF-8; each byte remembers the character of the text it came from.

#include <QByteArray>
#include <QString>

#include <vector>

namespace rhvoiceinput {

struct Input
{
    QByteArray utf8;
    std::vector<qsizetype> source; // per byte of utf8, and one past the end
};

Input prepare(const QString &text);

} // namespace rhvoiceinput
