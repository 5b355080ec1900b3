/*
 * Derives part names, fallback names and length limits from the target and the typed settings. The
 * functions that take a path apart find the file name through fileStart(), so a dot in a folder
 * name is not mistaken for an extension.
 */
#include "recorder/PartNaming.h"
#include "recorder/OutputFormat.h"

#include "base/AppError.h"

namespace recorder {

QStringList offeredBitrates(const OutputFormat &format)
{
    return format.bitrates();
}

bool isOfferedBitrate(const QString &text, const OutputFormat &format)
{
    return format.offers(text);
}

static qsizetype fileStart(const QString &path)
{
    // Without a "/" lastIndexOf() gives -1, so the name starts at 0.
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

QString normaliseTargetName(const QString &name, const OutputFormat &format)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // In "/a.b/Tale" the dot at 2 lies before the name at 5, so the whole text is the stem.
    const QString stem = dot >= fileStart(name) ? name.left(dot) : name;
    return stem + format.suffix();
}

TargetParts splitTarget(const QString &target)
{
    const qsizetype start = fileStart(target);
    return {target.left(start), target.mid(start)};
}

QString partNumberText(int number)
{
    // Four is a minimum width: 7 gives "0007", 12345 stays "12345".
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString partFileName(const QString &target, int number)
{
    const TargetParts parts = splitTarget(target);
    return parts.folder + partNumberText(number) + parts.file;
}

QString alternativeFileName(const QString &path, int attempt)
{
    const qsizetype start = fileStart(path);
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Without an extension the number goes at the very end.
    if (dot < start)
        dot = path.size();
    return path.left(dot) + QStringLiteral(" (%1)").arg(attempt) + path.mid(dot);
}

qint32 parsePartMinutes(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // A number beyond the int range also fails here.
    if (!ok)
        throw AppError(QStringLiteral("«%1» — не целое число").arg(text));
    return value == 0 ? qint32(2147483647) : qint32(value);
}

qint32 sentenceBudget(qint32 partMinutes)
{
    // The shift is done unsigned to wrap without signed overflow: 10 gives 80, 268435456 gives
    // -2147483648.
    return qint32(quint32(partMinutes) << 3);
}

} // namespace recorder
