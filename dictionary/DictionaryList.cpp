/*
 * Finds, drops, orders and places dictionary lines while keeping them as cp1251 bytes. Repeated
 * words are detected on the raw bytes before the colon, whereas searching and ordering decode the
 * bytes and go through a QCollator. sortLines and sortedInsertPosition need collators that order
 * alike, because the insert position comes from a binary search over the order the sort left
 * behind.
 */
#include "dictionary/DictionaryList.h"

#include "dictionary/DictionaryEntry.h"
#include "text/Cp1251.h"

#include <QCollatorSortKey>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace dictionary {
namespace {

// The word of an entry without copying it: what SplitDictionaryEntry would
// give as word, as a view into the line.
std::optional<QByteArrayView> wordOf(QByteArrayView line)
{
    const qsizetype colonAt = line.indexOf(':');
    if (colonAt < 0)
        return std::nullopt;
    // The byte before the colon is dropped too: "cat : <k>" has its colon at 4 and yields "cat".
    // The clamp to 0 gives a line that starts with a colon an empty word instead of a negative
    // length.
    return line.first(std::max<qsizetype>(colonAt - 1, 0));
}

} // namespace

QList<qsizetype> repeatedWordLines(const QList<QByteArray> &lines)
{
    QList<qsizetype> marked;
    // These views point into the byte arrays of `lines`, which must stay unchanged while the set
    // is in use.
    QSet<QByteArrayView> seen;
    seen.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto word = wordOf(lines.at(i));
        if (!word)
            continue;
        if (seen.contains(*word))
            marked.append(i);
        else
            seen.insert(*word);
    }
    return marked;
}

QList<QByteArray> removeRepeatedWords(const QList<QByteArray> &lines)
{
    const QList<qsizetype> marked = repeatedWordLines(lines);
    QList<QByteArray> kept;
    kept.reserve(lines.size() - marked.size());
    // One cursor is enough because the marked indices ascend: with 2 and 5 marked it waits at 2,
    // then at 5.
    qsizetype next = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (next < marked.size() && marked.at(next) == i)
            ++next;
        else
            kept.append(lines.at(i));
    }
    return kept;
}

qsizetype findEntry(const QList<QByteArray> &lines, const QString &word, const QCollator &collator)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto entryWord = wordOf(lines.at(i));
        if (entryWord && collator.compare(cp1251::decode(*entryWord), word) >= 0)
            return i;
    }
    return -1;
}

void sortLines(QList<QByteArray> &lines, const QCollator &collator)
{
    // One sort key per line: comparing decoded lines through the collator at
    // every step of the sort costs several times more on large dictionaries.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(lines.size());
    for (const QByteArray &line : std::as_const(lines))
        keys.push_back(collator.sortKey(cp1251::decode(line)));
    std::vector<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QList<QByteArray> sorted;
    sorted.reserve(lines.size());
    // The order holds each old index once, so no line is moved from twice; the keys were built
    // before the lines are emptied here.
    for (qsizetype i : order)
        sorted.append(std::move(lines[i]));
    lines = std::move(sorted);
}

qsizetype sortedInsertPosition(const QList<QByteArray> &lines, const QByteArray &line,
                               const QCollator &collator)
{
    const QString text = cp1251::decode(line);
    const auto it = std::upper_bound(lines.cbegin(), lines.cend(), text,
                                     [&](const QString &t, const QByteArray &other) {
                                         return collator.compare(t, cp1251::decode(other)) < 0;
                                     });
    return it - lines.cbegin();
}

} // namespace dictionary
