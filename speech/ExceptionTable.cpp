/*
 * Turns dictionary lines, words before a colon and letters or phoneme codes after it, into
 * entries, and puts their spoken forms into a text. parse builds an entry out of views into
 * strings held by m_texts, so those strings must stay as long as the entries do. index then files
 * the entry under a hash of its case-folded words. apply hashes the words at each place of the
 * text in the same way, tries the longest phrase first and lets matchAt confirm a candidate before
 * it is used.
 */
#include "speech/ExceptionTable.h"

#include "speech/EspeakMarkup.h"
#include "speech/VoiceMarks.h"
#include "text/Cp1251.h"

#include <algorithm>

namespace dictionary {
namespace {

using voicemarks::isWordChar;
using voicemarks::wordEnd;

// Case-folded, so that "Замок" and "замок" meet under one key; candidates
// are compared properly afterwards, so a collision costs a comparison only.
// A phrase's key goes on from its first word's, one space between words.
constexpr size_t kHashStart = 1469598103934665603ull;

// Passing an earlier result as h continues that hash, which is how a phrase's key grows from its
// first word's.
size_t foldedHash(QStringView word, size_t h = kHashStart)
{
    for (const QChar c : word) {
        h ^= c.toLower().unicode();
        h *= 1099511628211ull;
    }
    return h;
}

// The blank mixed in keeps "ab c" and "a bc" from feeding the same characters. It stands for
// whatever gap the text has, so two spaces or a line break between the words give the same key.
size_t nextWordHash(size_t h, QStringView word)
{
    return foldedHash(word, (h ^ u' ') * 1099511628211ull);
}

// Separators inside a dictionary line only; between words of the spoken text, apply and matchAt
// accept any isSpace character.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// "(...)" word tags say nothing about how a word sounds.
QString withoutTags(QStringView area)
{
    QString out;
    out.reserve(area.size());
    // Depth lets tags nest. A ")" with no "(" before it is kept as text, while an unclosed "("
    // drops everything after it.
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
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'#' && i + 1 < body.size() && body[i + 1] == u'#') {
            out.append(u' ');
            // Steps over the second '#', so "###" gives a space and one '#'.
            ++i;
        } else if (c == u'+' && i + 1 < body.size() && voicemarks::isVowel(body[i + 1])) {
            // The following vowel is tried first, so a plus between two vowels stresses the
            // second: "а+о" becomes "ао" with the mark at the end.
            out.append(body[i + 1]);
            out.append(QChar(voicemarks::kStress));
            ++i;
        } else if (c == u'+' && !out.isEmpty() && voicemarks::isVowel(out.back())) {
            // Written after its vowel ("за+мок") where no vowel follows.
            out.append(QChar(voicemarks::kStress));
        } else {
            // A '+' with no vowel on either side also lands here and stays in the text.
            out.append(c);
        }
    }
    return out;
}

// The pronunciation area after the colon: TAB or spaces, then "<letters>"
// or "[codes]". *body gets the text between the brackets, *phonetic which
// kind it is, *close where it ends.
bool pronunciationArea(QStringView line, qsizetype colon, QStringView *body, bool *phonetic, qsizetype *close)
{
    qsizetype at = colon + 1;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    if (at >= line.size())
        return false;
    const QChar open = line[at];
    if (open != u'<' && open != u'[')
        return false;
    *close = line.indexOf(open == u'<' ? u'>' : u']', at + 1);
    // The outputs may already be written when false is returned, so callers use them only after
    // true.
    if (*close < 0)
        return false;
    *body = line.sliced(at + 1, *close - at - 1);
    *phonetic = open == u'[';
    return !body->trimmed().isEmpty();
}

QString phonemeCodes(QStringView body)
{
    // The marks around the codes are what toEspeakInput later turns into "[[" and "]]"; here "##"
    // becomes the blank between two words of codes.
    QString codes = body.toString();
    codes.replace(QStringLiteral("##"), QStringLiteral(" "));
    return QChar(voicemarks::kPhonemesOpen) + codes.trimmed() + QChar(voicemarks::kPhonemesClose);
}

bool needsSpelling(QStringView letters)
{
    // Has to name every sequence lettersSpoken rewrites: when this is false, parse uses the body
    // as it stands, without making a string of its own.
    return letters.contains(u'+') || letters.contains(u"##");
}

// A Russian letter may give two phonemes ("я" is "ja"), so a stressed word
// of more than half the engine's limit may not fit it.
bool stressTooLong(QStringView spoken)
{
    for (qsizetype i = 0; i < spoken.size();) {
        if (!isWordChar(spoken[i])) {
            ++i;
            continue;
        }
        // The limit is 160 / 2 = 80 characters, the stress mark counted. A longer word without a
        // mark passes, since it reaches the engine as text and not as phonemes.
        const qsizetype end = wordEnd(spoken, i);
        if (end - i > espeakmarkup::kMaxPhonemeWord / 2 && spoken.sliced(i, end - i).contains(QChar(voicemarks::kStress)))
            return true;
        i = end;
    }
    return false;
}

QString withoutStress(QString spoken)
{
    // Without the mark toEspeakInput no longer looks the word up for phonemes but hands it over as
    // ordinary text.
    return spoken.remove(QChar(voicemarks::kStress));
}

// Longer than this, a pronunciation is no word's: a minute of speech or
// more in place of one word, or what a damaged file holds.
constexpr qsizetype kLongestPronunciation = 4096;

bool tooLong(QStringView body, bool phonetic)
{
    if (body.size() > kLongestPronunciation)
        return true;
    // "##" must become a blank before the check, or two words of codes would be measured as one.
    if (phonetic)
        return !espeakmarkup::fitsEngine(body.toString().replace(QStringLiteral("##"), QStringLiteral(" ")));
    // The cheap tests come first: lettersSpoken never lengthens the body and adds a mark only for
    // a '+', so a short body or one without '+' needs no conversion.
    return body.size() > espeakmarkup::kMaxPhonemeWord / 2 && body.contains(u'+')
        && stressTooLong(lettersSpoken(body));
}

// The exception's words, spaced by single blanks as the book would have them.
QString plainWords(QStringView area)
{
    return withoutTags(area).simplified();
}

} // namespace

QString spokenLetters(QStringView letters)
{
    return lettersSpoken(letters);
}

std::optional<QString> spokenPronunciation(QStringView line)
{
    // Follows the same choices as parse, but returns the line's own words, freed of tags, where
    // parse sets asWritten. An overlong stressed word loses only its stress.
    const qsizetype colon = line.indexOf(u':');
    QStringView body;
    bool phonetic = false;
    qsizetype close = -1;
    if (colon < 0 || !pronunciationArea(line, colon, &body, &phonetic, &close))
        return std::nullopt;
    if (tooLong(body, phonetic))
        return phonetic || body.size() > kLongestPronunciation ? plainWords(line.first(colon))
                                                               : withoutStress(lettersSpoken(body));
    return phonetic ? phonemeCodes(body) : lettersSpoken(body);
}

bool pronunciationTooLong(QStringView line)
{
    const qsizetype colon = line.indexOf(u':');
    QStringView body;
    bool phonetic = false;
    qsizetype close = -1;
    // False also for a line with no usable pronunciation, so it does not tell that the line is
    // valid.
    return colon >= 0 && pronunciationArea(line, colon, &body, &phonetic, &close) && tooLong(body, phonetic);
}

ExceptionTable ExceptionTable::fromFile(QByteArrayView bytes)
{
    // The text ends at the first zero byte; what follows is not read.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    // One decoding for the whole file; lines are then views into it.
    ExceptionTable table;
    const QStringView view = table.keep(cp1251::decode(bytes));
    // A guess of 24 characters a line, which only saves reallocations: 2400 characters reserve
    // room for 100 entries.
    table.m_entries.reserve(size_t(view.size() / 24));
    table.m_next.reserve(size_t(view.size() / 24));
    table.m_byWords.reserve(view.size() / 24);
    qsizetype start = 0;
    const qsizetype n = view.size();
    // Runs one step past the end, so that a last line without a line break is parsed too.
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && view[i] != u'\r' && view[i] != u'\n')
            continue;
        // New for each line, because parse counts words up from the initial value and leaves a
        // refused entry half filled.
        Entry entry;
        if (i > start && table.parse(view.sliced(start, i - start), &entry)) {
            table.m_entries.push_back(entry);
            table.index(int(table.m_entries.size()) - 1);
        }
        if (i + 1 < n && view[i] == u'\r' && view[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    return table;
}

QStringView ExceptionTable::keep(QString text)
{
    m_texts.push_back(std::move(text));
    // The view points at the characters of the stored string, so that string must not be altered
    // or removed while an entry uses it.
    return m_texts.back();
}

bool ExceptionTable::parse(QStringView line, Entry *entry)
{
    if (line.startsWith(u"//"))
        return false;
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0)
        return false;

    QStringView area = line.first(colon);
    // The text without tags is a new string and has to be kept, as entry->exception will be a view
    // into it.
    if (area.contains(u'('))
        area = keep(withoutTags(area));
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < area.size();) {
        if (isBlank(area[i])) {
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(area, i);
        // Punctuation has no place in an exception: only whole words match.
        if (end == i || (end < area.size() && !isBlank(area[end])))
            return false;
        // Five is also the size of the key array in apply; the two have to change together.
        if (++entry->words > 5)
            return false;
        if (first < 0)
            first = i;
        last = end;
        i = end;
    }
    if (entry->words == 0)
        return false;
    // Cuts the outer blanks off. index and matchAt take offset 0 for the first word, so an
    // exception must not begin with a blank.
    entry->exception = area.sliced(first, last - first);

    QStringView body;
    bool phonetic = false;
    qsizetype close = -1;
    if (!pronunciationArea(line, colon, &body, &phonetic, &close))
        return false;
    entry->phonetic = phonetic;
    // Codes the engine cannot take, or a body over 4096 characters, leave the matched words of the
    // text unchanged; a body whose only trouble is an overlong stressed word is still spoken,
    // without stress.
    if (tooLong(body, phonetic) && (phonetic || body.size() > kLongestPronunciation))
        entry->asWritten = true;
    else if (tooLong(body, phonetic))
        entry->spoken = keep(withoutStress(lettersSpoken(body)));
    else if (phonetic)
        entry->spoken = keep(phonemeCodes(body));
    else
        entry->spoken = needsSpelling(body) ? keep(lettersSpoken(body)) : body;
    // Options stand after the closing bracket. Tags are removed first, so a "/i" inside
    // parentheses does not count.
    const QStringView tail = line.sliced(close + 1);
    entry->ignoreCase = tail.contains(u'(') ? withoutTags(tail).contains(u"/i", Qt::CaseInsensitive)
                                            : tail.contains(u"/i", Qt::CaseInsensitive);
    return true;
}

bool ExceptionTable::addLine(QStringView line)
{
    // Taken before the line is stored, because parse may keep further strings, and a refused line
    // has to give up all of them.
    const size_t kept = m_texts.size();
    const QStringView owned = keep(line.toString());
    Entry entry;
    if (!parse(owned, &entry)) {
        m_texts.resize(kept); // nothing views the line or what was made of it
        return false;
    }
    m_entries.push_back(entry);
    index(int(m_entries.size()) - 1);
    return true;
}

void ExceptionTable::index(int entry)
{
    const Entry &added = m_entries[size_t(entry)];
    const QStringView exception = added.exception;
    size_t key = kHashStart;
    for (qsizetype at = 0; at < exception.size();) {
        if (isBlank(exception[at])) {
            ++at;
            continue;
        }
        const qsizetype end = wordEnd(exception, at);
        // The first word is also recorded by itself, which lets apply pass over words that begin
        // no entry.
        if (at == 0)
            m_firstWords.insert(key = foldedHash(exception.first(end)));
        else
            key = nextWordHash(key, exception.sliced(at, end - at));
        at = end;
    }
    m_maxWords = qMax(m_maxWords, added.words);
    // m_next runs parallel to m_entries, so each entry must be indexed once, in order, right after
    // it is appended.
    m_next.push_back(-1);
    Chain &chain = m_byWords[key];
    if (chain.first < 0)
        chain.first = entry;
    else
        m_next[size_t(chain.last)] = entry;
    // New entries go to the end of the chain, which keeps the order of the lines and so lets the
    // earlier one win in apply.
    chain.last = entry;
}

qsizetype ExceptionTable::matchAt(const Entry &entry, QStringView text, qsizetype start, qsizetype firstEnd) const
{
    const Qt::CaseSensitivity cs = entry.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype from = start;
    qsizetype to = firstEnd;
    const QStringView exception = entry.exception;
    for (qsizetype at = 0; at < exception.size();) {
        if (isBlank(exception[at])) {
            ++at;
            continue;
        }
        const qsizetype wordTo = wordEnd(exception, at);
        const QStringView word = exception.sliced(at, wordTo - at);
        if (at > 0) {
            qsizetype next = from;
            while (next < text.size() && text[next].isSpace())
                ++next;
            // At least one blank and then a word must follow; punctuation between the words, or
            // the end of the text, breaks the phrase.
            if (next == from || next >= text.size() || !isWordChar(text[next]))
                return -1;
            from = next;
            to = wordEnd(text, from);
        }
        // The key ignores case, so this comparison is what keeps "Замок" from matching "замок"
        // when the entry has no "/i".
        if (text.sliced(from, to - from).compare(word, cs) != 0)
            return -1;
        from = to;
        at = wordTo;
    }
    // An offset in the text, which can lie further on than the exception's length suggests when
    // the text has wider gaps.
    return to;
}

QString ExceptionTable::apply(const QString &text, bool phonemes) const
{
    if (m_entries.empty())
        return text;
    const QStringView view(text);
    QString out;
    bool changed = false;
    // Everything before this offset is already in out; words without a match are copied later,
    // together with the next replacement or at the end.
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
        // keys[k] is the key of the k + 1 words starting at i. For "один два три" and a longest
        // entry of three words, keys[2] is looked up first, then keys[1] and keys[0].
        size_t keys[5] = {foldedHash(view.sliced(i, end - i))};
        int words = 1;
        if (m_firstWords.contains(keys[0])) {
            // The keys of the phrases that start here, up to the longest entry.
            for (qsizetype at = end; words < qMin<qsizetype>(m_maxWords, 5); ++words) {
                qsizetype next = at;
                while (next < n && view[next].isSpace())
                    ++next;
                if (next == at || next >= n || !isWordChar(view[next]))
                    break;
                at = wordEnd(view, next);
                keys[words] = nextWordHash(keys[words - 1], view.sliced(next, at - next));
            }
        } else {
            // No entry begins with this word, so the lookup loop below is skipped.
            words = 0;
        }
        // Longest first; among equals the earlier line.
        while (!matched && words > 0) {
            const auto it = m_byWords.constFind(keys[--words]);
            for (int index = it == m_byWords.constEnd() ? -1 : it->first; index >= 0; index = m_next[size_t(index)]) {
                matchedEnd = matchAt(m_entries[size_t(index)], view, i, end);
                if (matchedEnd >= 0) {
                    matched = &m_entries[size_t(index)];
                    break;
                }
            }
        }
        if (!matched) {
            i = end;
            continue;
        }
        if (!changed)
            out.reserve(n + 16);
        changed = true;
        // A voice without phonemes cannot use codes, so the words stay. The match still counts: no
        // shorter entry is tried for them.
        const bool asWritten = matched->asWritten || (matched->phonetic && !phonemes);
        // With a match at 4 to 9 and copied at 0, this appends 0 to 4 before the spoken form, or 0
        // to 9 when the words stay as written.
        out.append(view.sliced(copied, asWritten ? matchedEnd - copied : i - copied));
        if (!asWritten)
            out.append(matched->spoken);
        // Goes on behind the match in the original text, so a spoken form is never itself searched
        // for exceptions.
        copied = i = matchedEnd;
    }
    if (!changed)
        return text;
    out.append(view.sliced(copied));
    return out;
}

} // namespace dictionary
