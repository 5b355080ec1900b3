#include "text/TextStatistics.h"

#include "text/BookText.h"

#include <limits>

namespace textstats {

qint64 characterCount(QStringView text)
{
    return BookText::crlfLength(text);
}

int listeningMinutes(qint64 characters)
{
    const qint64 minutes = characters / kCharactersPerMinute;
    return int(qMin<qint64>(minutes, std::numeric_limits<int>::max()));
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
