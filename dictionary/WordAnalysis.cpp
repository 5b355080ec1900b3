#include "dictionary/WordAnalysis.h"

#include "text/BookText.h"
#include "text/Cp1251.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace dictionary {
namespace {

bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'.': case u'!': case u'?': case u':': case u';': case u' ': case u',': case u'"':
        return true;
    default:
        return false;
    }
}

// Sort weight of a character: its cp1251 byte, or past every byte by code.
inline char32_t weight(QChar c)
{
    const int b = cp1251::byteOf(c);
    return b >= 0 ? char32_t(b) : char32_t(0x100) + c.unicode();
}

bool byteOrderLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return weight(pa[i]) < weight(pb[i]);
    }
    return a.size() < b.size();
}

// Appends the segment lower-cased, each '\n' as CR LF.
void appendSegment(QString &out, QStringView segment)
{
    for (QChar c : segment) {
        if (c == QLatin1Char('\n'))
            out += QLatin1Char('\r');
        out += cp1251::toLower(c);
    }
}

} // namespace

QList<WordCount> analyseWords(QStringView text, BookRange *lastSegment)
{
    QHash<QString, qsizetype> counts;
    QString word;
    qsizetype position = 0;     // 1-based position of text[i], line breaks counted twice
    qsizetype segmentStart = 0; // position of the last delimiter, 0 before the first
    qsizetype segmentIndex = 0; // index into text just after that delimiter
    const auto endSegment = [&](qsizetype endIndex, qsizetype length) {
        if (lastSegment)
            *lastSegment = {segmentStart, length};
        if (length > 2) {
            word.resize(0); // keeps the buffer unless the hash now shares it
            appendSegment(word, text.sliced(segmentIndex, endIndex - segmentIndex));
            ++counts[word];
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        position += 1;
        if (c == QLatin1Char('\n')) {
            position += 1; // the LF after the CR; neither is a delimiter
            continue;
        }
        if (!isDelimiter(c))
            continue;
        endSegment(i, position - segmentStart - 1);
        segmentStart = position;
        segmentIndex = i + 1;
    }
    // The end of the text ends its last word; line breaks after it, at the
    // very end, are no part of it.
    qsizetype end = text.size();
    while (end > segmentIndex && text[end - 1] == QLatin1Char('\n'))
        --end;
    if (end > segmentIndex)
        endSegment(end, BookText::crlfLength(text.sliced(segmentIndex, end - segmentIndex)));

    QList<WordCount> words;
    words.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        words.append({it.key(), it.value()});
    std::sort(words.begin(), words.end(),
              [](const WordCount &a, const WordCount &b) { return byteOrderLess(a.word, b.word); });
    return words;
}

QStringList wordListLines(const QList<WordCount> &words)
{
    QStringList lines;
    lines.reserve(words.size());
    for (const WordCount &w : words)
        lines.append(w.word + QLatin1Char('\t') + QString::number(w.count));
    return lines;
}

} // namespace dictionary
