/*
 * Counts a text's characters, estimates the listening minutes and puts both figures into Russian
 * captions.
 */
#include "text/TextStatistics.h"

#include "text/BookText.h"

#include <cmath>
#include <limits>

namespace textstats {

qint64 characterCount(QStringView text)
{
    return BookText::crlfLength(text);
}

int listeningMinutes(qint64 characters, double charactersPerSecond)
{
    // Written as a negation so that NaN also falls back to the fixed speed.
    if (!(charactersPerSecond > 0))
        return int(qMin<qint64>(characters / kCharactersPerMinute, std::numeric_limits<int>::max()));
    // At 15 characters a second, 9500 characters are 9500 / 900 = 10.56, given as 10.
    const double minutes = std::floor(double(qMax<qint64>(characters, 0)) / (charactersPerSecond * 60.0));
    return int(qMin<double>(minutes, std::numeric_limits<int>::max()));
}

QString charactersCaption(qint64 characters)
{
    return QStringLiteral("Символов ") + QString::number(characters);
}

QString minutesCaption(int minutes)
{
    return QStringLiteral("Примерное время звучания, мин ") + QString::number(minutes);
}

} // namespace textstats
