/*
 * Tidies what a document declares about itself: texts are shortened at word ends, covers are
 * checked by content, and a missing title is taken from the file name.
 */
#include "text/DocumentInfo.h"

#include <QFileInfo>
#include <QMimeDatabase>

QString cutAtWord(const QString &text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    qsizetype end = max;
    // Backs up until the cut touches white space on either side, then drops the spaces before it:
    // "one two" with max 5 stops at 4 and ends as "one".
    while (end > 0 && !text[end].isSpace() && !text[end - 1].isSpace())
        --end;
    while (end > 0 && text[end - 1].isSpace())
        --end;
    if (end == 0) {
        end = max;
        if (text[end].isLowSurrogate())
            --end;
    }
    return text.left(end);
}

DocumentInfo completedInfo(DocumentInfo info, const QString &path)
{
    for (QString *text : {&info.title, &info.author, &info.year})
        *text = cutAtWord(text->simplified(), kMaxInfoChars);
    // The content decides the type: what a book declares is often wrong,
    // and what is no picture is no cover.
    const QString type = info.cover.size() > kMaxCoverBytes
        ? QString()
        : QMimeDatabase().mimeTypeForData(info.cover).name();
    if (type.startsWith(u"image/"_qs)) {
        info.coverMimeType = type;
    } else {
        info.cover.clear();
        info.coverMimeType.clear();
    }
    if (info.title.isEmpty()) {
        QString name = QFileInfo(path).completeBaseName();
        // For "book.fb2.zip" the base name is still "book.fb2", so the inner suffix goes too.
        if (name.endsWith(u".fb2"_qs, Qt::CaseInsensitive))
            name.chop(4);
        info.title = cutAtWord(name, kMaxInfoChars);
    }
    return info;
}

QString yearOf(QStringView date)
{
    for (qsizetype i = 0; i < date.size(); ++i) {
        qsizetype end = i;
        while (end < date.size() && date[end] >= u'0' && date[end] <= u'9')
            ++end;
        if (end - i >= 4)
            return date.mid(i, 4).toString();
        // Continues after a run that was too short: "12.05.1999" passes 12 and 05 and gives
        // "1999".
        i = end;
    }
    return {};
}

QString joinedNames(const QStringList &names)
{
    QStringList kept;
    for (const QString &n : names)
        if (!n.isEmpty() && !kept.contains(n))
            kept.append(n);
    return kept.join(u", "_qs);
}
