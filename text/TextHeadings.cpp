#include "text/TextHeadings.h"

#include <array>

namespace textheadings {

namespace {

constexpr qsizetype kMaxHeadingChars = 100;

bool isRomanNumeral(QStringView word)
{
    if (word.isEmpty() || word.size() > 12)
        return false;
    for (const QChar c : word)
        if (!QStringView(u"IVXLCDM").contains(c) && !QStringView(u"ІХ").contains(c))
            return false;
    return true;
}

bool isNumber(QStringView word)
{
    if (word.isEmpty() || word.size() > 4)
        return false;
    for (const QChar c : word)
        if (!c.isDigit())
            return false;
    return true;
}

bool isOrdinal(QStringView word)
{
    static constexpr std::array<const char16_t *, 12> kOrdinals{
        u"перв", u"втор", u"трет", u"четв", u"пят", u"шест",
        u"седьм", u"восьм", u"девят", u"десят", u"последн", u"заключ"};
    for (const char16_t *stem : kOrdinals)
        if (word.startsWith(QStringView(stem), Qt::CaseInsensitive))
            return true;
    return false;
}

// The word up to the first space or punctuation that ends a numeral.
QStringView firstWord(QStringView s)
{
    qsizetype end = 0;
    while (end < s.size() && !s[end].isSpace() && !QStringView(u".:;,—–-").contains(s[end]))
        ++end;
    return s.first(end);
}

} // namespace

int headingRank(QStringView line, bool blankBefore, bool blankAfter)
{
    line = line.trimmed();
    if (line.isEmpty() || line.size() > kMaxHeadingChars)
        return 0;
    if (blankBefore && blankAfter && isRomanNumeral(firstWord(line)) && firstWord(line).size() == line.size())
        return 3;
    static constexpr std::array<std::pair<const char16_t *, int>, 4> kWords{
        {{u"Часть", 1}, {u"ЧАСТЬ", 1}, {u"Глава", 2}, {u"ГЛАВА", 2}}};
    for (const auto &[word, rank] : kWords) {
        const QStringView w(word);
        if (!line.startsWith(w) || line.size() <= w.size() || !line[w.size()].isSpace())
            continue;
        const QStringView number = firstWord(line.sliced(w.size()).trimmed());
        if (isNumber(number) || isRomanNumeral(number) || isOrdinal(number))
            return rank;
    }
    return 0;
}

void assignLevels(QList<ContentsEntry> *entries)
{
    bool ranks[4] = {};
    for (const ContentsEntry &e : std::as_const(*entries))
        ranks[qBound(1, e.level, 3)] = true;
    for (ContentsEntry &e : *entries) {
        int level = 1;
        for (int r = 1; r < qBound(1, e.level, 3); ++r)
            level += ranks[r] ? 1 : 0;
        e.level = level;
    }
}

QList<ContentsEntry> find(QStringView text)
{
    QList<ContentsEntry> entries;
    qsizetype start = 0;
    qsizetype lineIndex = 0;
    bool blankBefore = true;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        const bool blank = line.trimmed().isEmpty();
        if (!blank && line.size() <= kMaxHeadingChars + 20) {
            const qsizetype next = end + 1;
            qsizetype nextEnd = next < text.size() ? text.indexOf(u'\n', next) : text.size();
            if (nextEnd < 0)
                nextEnd = text.size();
            const bool blankAfter = next >= text.size() || text.sliced(next, nextEnd - next).trimmed().isEmpty();
            if (const int rank = headingRank(line, blankBefore, blankAfter))
                entries.append({line.toString().simplified(), rank, start + lineIndex});
        }
        blankBefore = blank;
        start = end + 1;
        ++lineIndex;
    }
    assignLevels(&entries);
    return entries;
}

} // namespace textheadings
