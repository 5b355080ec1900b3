/*
 * Parses dictionary lines into exceptions of one to five words and replaces their occurrences in a
 * text by the spoken form. Entries live in one vector, and a hash of the case-folded first word
 * leads to the indices of the candidates, kept in order of preference. Applying the table walks
 * the text word by word, looks up each word it stops at and takes the first candidate whose words
 * match in full. Lines must therefore be added in file order, since that order decides between
 * entries of equal length.
 */
#include "dictionary/ExceptionTable.h"

#include "speech/VoiceMarks.h"
#include "text/Cp1251.h"

#include <algorithm>

namespace dictionary {
namespace {

using voicemarks::isWordChar;
using voicemarks::wordEnd;

// Case-folded, so that "Замок" and "замок" meet under one key; candidates
// are compared properly afterwards, so a collision costs a comparison only.
size_t foldedHash(QStringView word)
{
    size_t h = 1469598103934665603ull;
    for (const QChar c : word) {
        h ^= c.toLower().unicode();
        h *= 1099511628211ull;
    }
    return h;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// "(...)" word tags say nothing about how a word sounds.
QString withoutTags(QStringView area)
{
    QString out;
    out.reserve(area.size());
    // The depth counts nested tags, so "a (b (c) d) e" loses everything from the first bracket to
    // the last. A ')' with no open tag is kept as text, and an unclosed '(' drops the rest of the
    // area.
    int depth = 0;
    for (const QChar c : area) {
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if (depth == 0)
            out.append(c);
    }
    return out;
}

// '+' before a vowel becomes the stress mark after it, and so does a '+'
// right after a vowel with none after it; "##" a space.
QString lettersSpoken(QStringView body)
{
    QString out;
    out.reserve(body.size() + 2);
    // "з+амок" copies "з", then writes "а" and the mark together and skips both characters, giving
    // "за́мок". A following vowel wins over a preceding one: in "а+о" the mark lands on "о". A '+'
    // next to no vowel stays as it is.
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'#' && i + 1 < body.size() && body[i + 1] == u'#') {
            out.append(u' ');
            ++i;
        } else if (c == u'+' && i + 1 < body.size() && voicemarks::isVowel(body[i + 1])) {
            out.append(body[i + 1]);
            out.append(QChar(voicemarks::kStress));
            ++i;
        } else if (c == u'+' && !out.isEmpty() && voicemarks::isVowel(out.back())) {
            // Written after its vowel ("за+мок") where no vowel follows.
            out.append(QChar(voicemarks::kStress));
        } else {
            out.append(c);
        }
    }
    return out;
}

// The pronunciation area after the colon: TAB or spaces, then "<letters>"
// or "[codes]"; *close is where it ends.
std::optional<QString> pronunciationArea(QStringView line, qsizetype colon, qsizetype *close)
{
    qsizetype at = colon + 1;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at >= line.size())
        return std::nullopt;
    const QChar open = line[at];
    if (open != u'<' && open != u'[')
        return std::nullopt;
    *close = line.indexOf(open == u'<' ? u'>' : u']', at + 1);
    if (*close < 0)
        return std::nullopt;
    const QStringView body = line.sliced(at + 1, *close - at - 1);
    if (body.trimmed().isEmpty())
        return std::nullopt;
    if (open == u'<')
        return lettersSpoken(body);
    // Codes get no stress conversion, so a '+' in them is passed on unchanged; "[a##b]" becomes "a
    // b" between the two phoneme marks.
    QString codes = body.toString();
    codes.replace(QStringLiteral("##"), QStringLiteral(" "));
    return QChar(voicemarks::kPhonemesOpen) + codes.trimmed() + QChar(voicemarks::kPhonemesClose);
}

} // namespace

QString spokenLetters(QStringView letters)
{
    return lettersSpoken(letters);
}

std::optional<QString> spokenPronunciation(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    qsizetype close = -1;
    if (colon < 0)
        return std::nullopt;
    // Unlike addLine, this checks neither for a leading // nor for the words before the colon, so
    // it can give a pronunciation for a line the table would refuse.
    return pronunciationArea(line, colon, &close);
}

ExceptionTable ExceptionTable::fromFileLines(const QList<QByteArray> &lines)
{
    ExceptionTable table;
    table.m_entries.reserve(size_t(lines.size()));
    table.m_byFirstWord.reserve(lines.size());
    for (const QByteArray &line : lines) {
        if (line.startsWith("//") || line.isEmpty())
            continue;
        table.addLine(cp1251::decode(line));
    }
    return table;
}

bool ExceptionTable::addLine(QStringView line)
{
    if (line.startsWith(u"//"))
        return false;
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0)
        return false;

    Entry entry;
    const QString area = withoutTags(line.first(colon));
    for (const QStringView word : QStringView(area).tokenize(u' ', Qt::SkipEmptyParts)) {
        for (const QStringView part : word.tokenize(u'\t', Qt::SkipEmptyParts))
            entry.words.append(part.toString());
    }
    if (entry.words.isEmpty() || entry.words.size() > 5)
        return false;
    for (const QString &word : std::as_const(entry.words)) {
        // Punctuation has no place in an exception: only whole words match.
        if (!isWordChar(word.front()) || wordEnd(word, 0) != word.size())
            return false;
    }

    // Passed on to find where the flags begin; it is read below only after a pronunciation was
    // found, when it holds the index of the closing bracket.
    qsizetype close = -1;
    const std::optional<QString> spoken = pronunciationArea(line, colon, &close);
    if (!spoken)
        return false;
    entry.spoken = *spoken;
    // Flags count only behind the closing bracket and outside tags: "/i" and "/I" switch case off,
    // "(/i)" does not.
    entry.ignoreCase = withoutTags(line.sliced(close + 1)).contains(u"/i", Qt::CaseInsensitive);

    // The order of these steps matters: the key is taken from the entry before it is moved away,
    // and the entry must be in the vector before the search, because the comparison reads its word
    // count through the index. With candidates of 3 and 1 words, a new one of 2 goes between them.
    // Indices are stored because growth of the vector would invalidate pointers.
    const int index = int(m_entries.size());
    std::vector<int> &candidates = m_byFirstWord[foldedHash(entry.words.front())];
    const auto longer = [this](int a, int b) { return m_entries[a].words.size() > m_entries[b].words.size(); };
    m_entries.push_back(std::move(entry));
    // Longest first; among equals the earlier line.
    candidates.insert(std::upper_bound(candidates.begin(), candidates.end(), index, longer), index);
    return true;
}

// Returns the end of the match in `text`, or -1. The caller has already measured the first word as
// start to firstEnd; later words are measured here. For the words "в", "лесу" and the text "в
// лесу.", the second word is found at 3 and the result is 7, leaving the full stop outside.
qsizetype ExceptionTable::matchAt(const Entry &entry, QStringView text, qsizetype start, qsizetype firstEnd) const
{
    const Qt::CaseSensitivity cs = entry.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype from = start;
    qsizetype to = firstEnd;
    for (qsizetype w = 0; w < entry.words.size(); ++w) {
        if (w > 0) {
            qsizetype next = from;
            while (next < text.size() && text[next].isSpace())
                ++next;
            // At least one space character, line breaks included, must separate the words, so
            // "в,лесу" does not match a two-word entry.
            if (next == from || next >= text.size() || !isWordChar(text[next]))
                return -1;
            from = next;
            to = wordEnd(text, from);
        }
        if (text.sliced(from, to - from).compare(entry.words.at(w), cs) != 0)
            return -1;
        from = to;
    }
    return to;
}

QString ExceptionTable::apply(const QString &text) const
{
    if (m_entries.empty())
        return text;
    const QStringView view(text);
    QString out;
    bool changed = false;
    // Start of the text not yet written to out; whatever lies between it and the next match is
    // copied unchanged.
    qsizetype copied = 0;
    qsizetype i = 0;
    const qsizetype n = view.size();
    while (i < n) {
        if (!isWordChar(view[i])) {
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(view, i);
        qsizetype matchedEnd = -1;
        const Entry *matched = nullptr;
        const auto it = m_byFirstWord.constFind(foldedHash(view.sliced(i, end - i)));
        if (it != m_byFirstWord.constEnd()) {
            // The hash ignores case and may collide, so a candidate proves nothing until matchAt
            // has compared the words. The first success ends the search, which is why the longest
            // entries stand in front.
            for (const int index : *it) {
                matchedEnd = matchAt(m_entries[size_t(index)], view, i, end);
                if (matchedEnd >= 0) {
                    matched = &m_entries[size_t(index)];
                    break;
                }
            }
        }
        if (!matched) {
            // The whole word is skipped, so a match cannot begin in its middle.
            i = end;
            continue;
        }
        if (!changed)
            out.reserve(n + 16);
        changed = true;
        out.append(view.sliced(copied, i - copied));
        out.append(matched->spoken);
        // Going on behind the match keeps the replacement itself from being searched again. An
        // entry has at least one non-empty word, so the position moves forward.
        copied = i = matchedEnd;
    }
    if (!changed)
        return text;
    out.append(view.sliced(copied));
    return out;
}

} // namespace dictionary
