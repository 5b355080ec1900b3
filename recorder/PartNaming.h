#pragma once
// Names and numbers a recording derives from the target the user chose and
// from the part-length field. All pure, so the window and the batch agree.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace recorder {

class OutputFormat;
const OutputFormat &mp3Format();

// The bitrates the bottom panel offers (the format's); nothing else reaches
// the encoder.
QStringList offeredBitrates(const OutputFormat &format = mp3Format());
bool isOfferedBitrate(const QString &text, const OutputFormat &format = mp3Format());

// The extension is the text from the last "." after the last "/"; it is
// replaced by the format's (".mp3"), and a name without one gets it appended.
QString normaliseTargetName(const QString &name, const OutputFormat &format = mp3Format());

struct TargetParts
{
    QString folder; // up to and including the last "/", or empty
    QString file;   // the rest
};
TargetParts splitTarget(const QString &target);

// The counter padded with "0" to four digits when it is shorter.
QString partNumberText(int number);

// folder + number + file: /a/Tale.mp3, part 2 -> /a/0002Tale.mp3
QString partFileName(const QString &target, int number);

// Where a part goes when its own name is taken: "0001Tale.mp3", 2 ->
// "0001Tale (2).mp3". The old file is never replaced.
QString alternativeFileName(const QString &path, int attempt);

// The integer in the part-length field; 0 means the whole book in one part
// and becomes the largest 32-bit value. Throws AppError for a text that is
// no integer.
qint32 parsePartMinutes(const QString &text);

// Eight sentences per minute, wrapping in 32 bits as the shift it is; a
// result of 0 or less means no budget (2147483647 minutes wrap to -8).
qint32 sentenceBudget(qint32 partMinutes);

} // namespace recorder
