#include "text/TextHeadings.h"

#include <array>

namespace textheadings {

namespace {

constexpr qsizetype kMaxHeadingChars = 100;
// A chapter's name on the line after its heading is short: a longer line
// is the chapter's first sentence.
constexpr qsizetype kMaxNameChars = 60;
constexpr qsizetype kMaxNameWords = 8;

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

// The words that begin a heading line, with their rank.
constexpr std::array<std::pair<const char16_t *, int>, 4> kWords{
    {{u"Часть", 1}, {u"ЧАСТЬ", 1}, {u"Глава", 2}, {u"ГЛАВА", 2}}};

// What may follow a heading's words: a footnote's mark («ПРОПУЩЕННАЯ ГЛАВА *»).
bool isMarkOnly(QStringView rest)
{
    for (const QChar c : rest)
        if (!c.isSpace() && !QStringView(u"*†‡[]()0123456789").contains(c))
            return false;
    return rest.size() <= 6;
}

bool isCapitals(QStringView line)
{
    bool letters = false;
    for (const QChar c : line) {
        if (c.isLower())
            return false;
        letters = letters || c.isLetter();
    }
    return letters;
}

// «ПРОПУЩЕННАЯ ГЛАВА», «Вторая часть»: a word that qualifies the heading's,
// on a line of capitals or an ordinal, with at most a mark after.
int qualifiedRank(QStringView line)
{
    const qsizetype space = line.indexOf(u' ');
    if (space <= 0)
        return 0;
    const QStringView first = line.first(space);
    QStringView rest = line.sliced(space).trimmed();
    for (const auto &[word, rank] : kWords) {
        const QStringView w(word);
        if (!rest.startsWith(w, Qt::CaseInsensitive)
            || (rest.size() > w.size() && !rest[w.size()].isSpace() && !QStringView(u"*†").contains(rest[w.size()])))
            continue;
        if (!isMarkOnly(rest.sliced(w.size())))
            return 0;
        return isCapitals(line) || isOrdinal(first) ? rank : 0;
    }
    return 0;
}

// The heading's words and its number and nothing else: «Глава первая»,
// «ГЛАВА I.», where a name may follow on the next line.
bool isBareHeading(QStringView line)
{
    line = line.trimmed();
    while (!line.isEmpty() && QStringView(u".:").contains(line.back()))
        line.chop(1);
    for (const auto &[word, rank] : kWords) {
        const QStringView w(word);
        if (line.startsWith(w) && line.size() > w.size() && line[w.size()].isSpace())
            return firstWord(line.sliced(w.size()).trimmed()).size() == line.sliced(w.size()).trimmed().size();
    }
    return false;
}

} // namespace

QString headingTitle(QStringView line)
{
    QStringView title = line.trimmed();
    while (!title.isEmpty() && QStringView(u"*†‡ ").contains(title.back()))
        title.chop(1);
    return title.toString().simplified();
}

bool isChapterName(QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty() || line.size() > kMaxNameChars || line.count(u' ') >= kMaxNameWords)
        return false;
    // A name begins with a capital, maybe quoted, and ends with no
    // punctuation of a sentence: «— Кто там?», «Было утро.» and the first
    // line of a wrapped paragraph («Отец мой служил при графе,») are text.
    QStringView letters = line;
    while (!letters.isEmpty() && QStringView(u"«\"„“").contains(letters.front()))
        letters = letters.sliced(1);
    if (letters.isEmpty() || !letters.front().isUpper())
        return false;
    const QChar last = line.back();
    if (!last.isLetterOrNumber() && !QStringView(u"»\"”)").contains(last))
        return false;
    return headingRank(line, false, false) == 0 && !isBareHeading(line);
}

bool namedByNextLine(QStringView heading, QStringView next, QStringView after)
{
    if (!isBareHeading(heading) || !isChapterName(next))
        return false;
    // The text goes on after the name, and not as the name's own sentence
    // wrapped onto a second line.
    after = after.trimmed();
    return !after.isEmpty() && !after.front().isLower();
}

QString namedTitle(QStringView heading, QStringView name)
{
    QString title = heading.toString().simplified();
    if (!title.isEmpty() && !QStringView(u".:").contains(title.back()))
        title += u'.';
    return title + u' ' + name.toString().simplified();
}

int headingRank(QStringView line, bool blankBefore, bool blankAfter)
{
    line = line.trimmed();
    if (line.isEmpty() || line.size() > kMaxHeadingChars)
        return 0;
    if (blankBefore && blankAfter && isRomanNumeral(firstWord(line)) && firstWord(line).size() == line.size())
        return 3;
    for (const auto &[word, rank] : kWords) {
        const QStringView w(word);
        if (!line.startsWith(w) || line.size() <= w.size() || !line[w.size()].isSpace())
            continue;
        const QStringView number = firstWord(line.sliced(w.size()).trimmed());
        if (isNumber(number) || isRomanNumeral(number) || isOrdinal(number))
            return rank;
    }
    return qualifiedRank(line);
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

namespace {

// The line that begins at start, without its line break.
QStringView lineAt(QStringView text, qsizetype start)
{
    if (start >= text.size())
        return {};
    const qsizetype end = text.indexOf(u'\n', start);
    return text.sliced(start, (end < 0 ? text.size() : end) - start);
}

// The first line from start on that holds anything, looking no further
// than a few blank lines.
QStringView nextTextLine(QStringView text, qsizetype start)
{
    for (int blank = 0; blank < 4 && start < text.size(); ++blank) {
        const QStringView line = lineAt(text, start);
        if (!line.trimmed().isEmpty())
            return line;
        start += line.size() + 1;
    }
    return {};
}

} // namespace

QList<ContentsEntry> find(QStringView text, QList<int> *lineCounts)
{
    QList<ContentsEntry> entries;
    if (lineCounts)
        lineCounts->clear();
    qsizetype start = 0;
    qsizetype lineIndex = 0;
    bool blankBefore = true;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(start, end - start);
        const bool blank = line.trimmed().isEmpty();
        int lines = 1;
        if (!blank && line.size() <= kMaxHeadingChars + 20) {
            const QStringView next = lineAt(text, end + 1);
            const bool blankAfter = next.trimmed().isEmpty();
            if (const int rank = headingRank(line, blankBefore, blankAfter)) {
                if (!blankAfter && namedByNextLine(line, next, nextTextLine(text, end + 1 + next.size() + 1))) {
                    entries.append({namedTitle(line, next), rank, start + lineIndex});
                    lines = 2;
                } else {
                    entries.append({headingTitle(line), rank, start + lineIndex});
                }
                if (lineCounts)
                    lineCounts->append(lines);
            }
        }
        // The name's line is the heading's: no heading of its own.
        if (lines > 1)
            end = qMin(text.size(), end + 1 + lineAt(text, end + 1).size());
        blankBefore = blank;
        start = end + 1;
        lineIndex += lines;
    }
    assignLevels(&entries);
    return entries;
}

} // namespace textheadings
