#include "dictionary/DictionaryEntry.h"

#include <algorithm>

namespace dictionary {
namespace {

QByteArray owned(QByteArrayView v) { return v.toByteArray(); }
QString owned(QStringView v) { return v.toString(); }

template <typename String, typename View>
String compose(View word, View pronunciation, View colon, View open, View close)
{
    String line;
    line.reserve(word.size() + pronunciation.size() + colon.size() + open.size() + close.size());
    line.append(word);
    line.append(colon);
    line.append(open);
    line.append(pronunciation);
    line.append(close);
    return line;
}

// The voice's own reading of a line is not ours to reproduce: the editor only
// undoes its own composition, by position. The word is everything in front of
// the character before the first colon (the space of " :"); the pronunciation
// starts three characters after the colon (past ':', TAB and '<') and ends
// three characters before the first slash (before "> /"), or two before the
// end of a line without a slash.
template <typename String, typename View>
std::optional<DictionaryEntry<String>> split(View line, typename View::value_type colon,
                                             typename View::value_type slash)
{
    const qsizetype n = line.size();
    const qsizetype colonAt = line.indexOf(colon); // 0-based: k - 1
    if (colonAt < 0)
        return std::nullopt;
    const qsizetype slashAt = line.indexOf(slash);
    const qsizetype k = colonAt + 1;
    const qsizetype s = slashAt < 0 ? n + 1 : slashAt + 1;

    DictionaryEntry<String> entry;
    if (k > 2)
        entry.word = owned(line.first(k - 2));
    const qsizetype count = s - k - 5;
    const qsizetype from = k + 2; // 0-based index of position k + 3
    if (count > 0 && from < n)
        entry.pronunciation = owned(line.sliced(from, std::min(count, n - from)));
    return entry;
}

} // namespace

QByteArray ComposeDictionaryEntry(QByteArrayView word, QByteArrayView pronunciation)
{
    return compose<QByteArray, QByteArrayView>(word, pronunciation, " :", "\t<", "> /i");
}

QString ComposeDictionaryEntry(QStringView word, QStringView pronunciation)
{
    return compose<QString, QStringView>(word, pronunciation, u" :", u"\t<", u"> /i");
}

std::optional<DictionaryEntry<QByteArray>> SplitDictionaryEntry(QByteArrayView line)
{
    return split<QByteArray>(line, ':', '/');
}

std::optional<DictionaryEntry<QString>> SplitDictionaryEntry(QStringView line)
{
    return split<QString>(line, QLatin1Char(':'), QLatin1Char('/'));
}

bool isCommentLine(QByteArrayView line)
{
    return line.startsWith("//");
}

bool isCommentLine(QStringView line)
{
    return line.startsWith(u"//");
}

QList<qsizetype> commentLineIndices(const QList<QByteArray> &lines)
{
    QList<qsizetype> marked;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (isCommentLine(lines.at(i)))
            marked.append(i);
    return marked;
}

void RemoveCommentLines(QList<QByteArray> &lines)
{
    lines.removeIf([](const QByteArray &line) { return isCommentLine(line); });
}

} // namespace dictionary
