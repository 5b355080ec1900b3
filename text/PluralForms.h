#pragma once
// A number with its noun in the form Russian gives it after that number:
// 1 часть, 2 части, 5 частей, 11 частей, 21 часть, 22 части.

#include <QString>
#include <QStringView>

namespace plural {

// one: after 1, 21, 31... (not 11); few: after 2-4, 22-24... (not 12-14);
// many: everything else, 0 included.
inline QStringView formFor(qint64 number, QStringView one, QStringView few, QStringView many)
{
    const qint64 n = number < 0 ? -number : number;
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

inline QString counted(qint64 number, QStringView one, QStringView few, QStringView many)
{
    return QString::number(number) + QLatin1Char(' ') + formFor(number, one, few, many).toString();
}

} // namespace plural
