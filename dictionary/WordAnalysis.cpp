#include "dictionary/WordAnalysis.h"

#include "text/Cp1251.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace dictionary {
namespace {

// Letters, digits and combining marks (a stress mark) make words.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// A hyphen or an apostrophe between two word characters joins one word
// («кто-то», «д'Артаньян»); a dash, a bracket or a quote never does.
bool joins(QChar c)
{
    switch (c.unicode()) {
    case u'-': case u'\'': case u'\u2019': case u'\u2010': case u'\u2011':
        return true;
    default:
        return false;
    }
}

qsizetype wordEnd(QStringView text, qsizetype from)
{
    qsizetype i = from;
    while (i < text.size()) {
        if (isWordChar(text[i]))
            ++i;
        else if (joins(text[i]) && i > from && i + 1 < text.size() && isWordChar(text[i + 1]))
            i += 2;
        else
            break;
    }
    return i;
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

void appendLowered(QString &out, QStringView word)
{
    for (QChar c : word)
        out += cp1251::toLower(c);
}

} // namespace

QList<WordCount> analyseWords(QStringView text, BookRange *lastSegment)
{
    QHash<QString, qsizetype> counts;
    QString word;
    qsizetype lineBreaks = 0; // before i: each one more character in the book's CR LF count
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (!isWordChar(c)) {
            lineBreaks += c == QLatin1Char('\n') ? 1 : 0;
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(text, i);
        if (lastSegment)
            *lastSegment = {i + lineBreaks, end - i};
        if (end - i > 2) {
            word.resize(0); // keeps the buffer unless the hash now shares it
            appendLowered(word, text.sliced(i, end - i));
            ++counts[word];
        }
        i = end;
    }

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
