/*
 * Splits a sentence into words, finds the runs printed in Latin letters and guesses each run's
 * language from its accents and common short words. find makes the tokens, has kindOf sort them,
 * joins neighbours into passages and asks languageOf about each; marked then copies the sentence
 * with marks around the passages of the wanted languages. Passages come back in text order and do
 * not overlap, which marked relies on when it copies the text between them. Only the constant word
 * lists outlive a call.
 */
#include "speech/LatinPassages.h"

#include "speech/VoiceMarks.h"

#include <QSet>

namespace latinpassages {
namespace {

using voicemarks::isWordChar;

// A Number may stand inside a passage but neither begins nor ends one; an Other token breaks the
// run.
enum class Kind { Latin, Number, Other };

struct Token
{
    qsizetype from = 0;
    qsizetype to = 0;
    Kind kind = Kind::Other;
};

bool isLatinLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

// Most Russian sentences have no Latin letter at all: they cost one look.
bool anyLatin(QStringView text)
{
    // The U+0250 bound comes first, so Cyrillic letters, which start at U+0400, cost one
    // comparison and no script lookup.
    for (const QChar c : text)
        if (c.unicode() < 0x250 && isLatinLetter(c))
            return true;
    return false;
}

// An apostrophe or a hyphen between two letters joins one word: «c'est»,
// «l’homme», «peut-être».
bool joins(QChar c)
{
    return c == u'-' || c == u'\'' || c == u'\u2019';
}

bool addressChar(QChar c)
{
    return c == u'.' || c == u'@' || c == u'/' || c == u':' || c == u'_' || c == u'#' || c == u'\\' || c == u'=';
}

// Looks at the characters around the token too, so text must be the whole sentence, not the word
// alone. One letter of another script settles it: «email-адрес», a single token through its
// hyphen, is Other.
Kind kindOf(QStringView text, qsizetype from, qsizetype to)
{
    bool letters = false;
    bool digits = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c.isLetter()) {
            if (!isLatinLetter(c))
                return Kind::Other; // Cyrillic, or Latin letters inside a Cyrillic word
            letters = true;
        } else if (c.isDigit()) {
            digits = true;
        }
    }
    if (!letters)
        return digits ? Kind::Number : Kind::Other;
    if (digits)
        return Kind::Other; // «MP3», «A4»: a name the Russian voice spells
    // An address or an e-mail: «www.example.com», «user@mail.ru», «http://».
    const qsizetype n = text.size();
    if (from > 0 && (text[from - 1] == u'@' || (addressChar(text[from - 1]) && from > 1 && isWordChar(text[from - 2]))))
        return Kind::Other;
    // Something must follow the mark directly: «Paris.» at the end or before a space stays Latin,
    // while «www» before «.e» does not.
    if (to + 1 < n && addressChar(text[to]) && (isWordChar(text[to + 1]) || text[to + 1] == u'/'))
        return Kind::Other;
    return Kind::Latin;
}

// Only the letters are checked, not their order, and only capitals count: «XIV» and «MIX» pass,
// «mix» does not.
bool isRoman(QStringView word)
{
    for (const QChar c : word)
        if (!QStringView(u"IVXLCDM").contains(c))
            return false;
    return true;
}

// The set is never deleted, so the reference holds until the program ends; callers keep it in a
// static to build it once. Entries must be lower case and without apostrophes, as languageOf looks
// words up in lower case and sends those with an apostrophe another way.
const QSet<QString> &wordSet(std::initializer_list<const char *> words)
{
    auto *set = new QSet<QString>;
    for (const char *w : words)
        set->insert(QString::fromUtf8(w));
    return *set;
}

// Adds up points for each language over tokens first to last, both included. «Was ist das» gets
// three for German and one for English («was» is in both lists), so it is German.
QString languageOf(QStringView text, const QList<Token> &tokens, qsizetype first, qsizetype last)
{
    static const QSet<QString> &french = wordSet(
        {"le", "la", "les", "de", "du", "des", "et", "est", "une", "un", "vous", "je", "il", "elle", "pas", "que",
         "qui", "dans", "pour", "avec", "ce", "cette", "mon", "ma", "mes", "ne", "sont", "sur", "au", "aux", "mais",
         "tout", "bien", "oui", "non", "monsieur", "madame", "nous", "ils", "comme", "dieu", "cher", "ami", "merci",
         "adieu", "enfin", "alors", "avez", "suis", "fait", "rien", "sans", "chez", "votre", "notre", "leur", "qu",
         "quel", "quelle", "ou", "sa", "ses", "mademoiselle", "princesse", "comtesse", "bonjour", "voici", "maman",
         "mlle", "m-lle", "mme", "m-me", "sire", "pauvre", "petit", "petite"});
    static const QSet<QString> &german = wordSet({"der", "die", "das", "und", "ist", "nicht", "ich", "sie", "es",
                                                  "ein", "eine", "mit", "von", "zu", "den", "dem", "auf", "wir",
                                                  "sind", "nein", "ja", "mein", "herr", "gott", "wie", "was", "so"});
    static const QSet<QString> &english = wordSet({"the", "and", "of", "to", "is", "you", "i", "it", "that", "was",
                                                   "he", "she", "my", "we", "are", "not", "be", "have", "this",
                                                   "with", "for", "yes", "no", "me", "your", "love", "what", "do",
                                                   "all", "am", "will", "good", "in", "on", "at", "by", "or"});
    int fr = 0;
    int de = 0;
    int en = 0;
    // Each accented letter counts as much as three listed words, since short phrases may hold few
    // words from the lists.
    for (qsizetype i = tokens[first].from; i < tokens[last].to; ++i) {
        const char16_t c = text[i].toLower().unicode();
        if (QStringView(u"éèêëàâçœæîïôûùÿ").contains(QChar(c)))
            fr += 3;
        else if (QStringView(u"äöüß").contains(QChar(c)))
            de += 3;
    }
    static const QStringList elisions{u"c"_qs, u"l"_qs, u"d"_qs, u"j"_qs, u"n"_qs, u"m"_qs, u"s"_qs, u"t"_qs, u"qu"_qs};
    for (qsizetype k = first; k <= last; ++k) {
        if (tokens[k].kind != Kind::Latin)
            continue;
        QString word = text.sliced(tokens[k].from, tokens[k].to - tokens[k].from).toString().toLower();
        word.replace(u'\u2019', u'\'');
        // «l'homme» gives French two points for its «l»; «don't» gives none, as «don» is no
        // elision. Neither is looked up whole.
        if (const qsizetype apostrophe = word.indexOf(u'\''); apostrophe > 0) {
            if (elisions.contains(word.first(apostrophe)))
                fr += 2;
            continue;
        }
        fr += french.contains(word);
        de += german.contains(word);
        en += english.contains(word);
    }
    // A tie with German goes to French, a tie with English to English. A passage with no points at
    // all is therefore English.
    if (fr > en && fr >= de)
        return u"fr"_qs;
    if (de > en && de > fr)
        return u"de"_qs;
    return u"en"_qs;
}

} // namespace

QList<Passage> find(QStringView text)
{
    QList<Passage> found;
    if (!anyLatin(text))
        return found;
    const qsizetype n = text.size();
    QList<Token> tokens;
    for (qsizetype i = 0; i < n;) {
        if (text[i] == QChar(voicemarks::kPhonemesOpen)) {
            // The dictionary's codes for a word: not a word of a passage.
            const qsizetype close = text.indexOf(QChar(voicemarks::kPhonemesClose), i);
            // Without a closing mark the codes run to the end of the text, so no passage is found
            // after them.
            const qsizetype end = close < 0 ? n : close + 1;
            tokens.append({i, end, Kind::Other});
            i = end;
            continue;
        }
        if (!isWordChar(text[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // A joining character is taken together with the word character after it, hence the step
        // of two; a hyphen or closing quote at a word's end stays outside the token.
        while (end < n && (isWordChar(text[end]) || (joins(text[end]) && end + 1 < n && isWordChar(text[end + 1]))))
            end += isWordChar(text[end]) ? 1 : 2;
        tokens.append({i, end, kindOf(text, i, end)});
        i = end;
    }

    for (qsizetype k = 0; k < tokens.size(); ++k) {
        if (tokens[k].kind != Kind::Latin)
            continue;
        // The passage runs over Latin words and numbers on one line.
        qsizetype last = k;
        qsizetype j = k;
        // j runs ahead over numbers while last stays on the latest Latin word, so numbers at the
        // end are left out: in «Louis 14 fut 5» the passage ends with «fut».
        while (j + 1 < tokens.size() && tokens[j + 1].kind != Kind::Other
               && !text.sliced(tokens[j].to, tokens[j + 1].from - tokens[j].to).contains(u'\n')) {
            ++j;
            if (tokens[j].kind == Kind::Latin)
                last = j;
        }
        int words = 0;
        int letters = 0;
        bool roman = true;
        for (qsizetype m = k; m <= last; ++m) {
            if (tokens[m].kind != Kind::Latin)
                continue;
            const QStringView word = text.sliced(tokens[m].from, tokens[m].to - tokens[m].from);
            ++words;
            roman = roman && isRoman(word);
            for (const QChar c : word)
                letters += c.isLetter();
        }
        const qsizetype first = k;
        // Go on after the passage, even a rejected one, so that its later words are not tried
        // again as shorter passages.
        k = last;
        // One ordinary word is enough to keep the numerals beside it: «Louis XIV» is a passage,
        // «XIV» alone is not.
        if (roman || (words == 1 && letters < 2))
            continue;
        qsizetype to = tokens[last].to;
        // Its own punctuation ends it, with the pause and tune of its language.
        while (to < n && QStringView(u".,;:!?\u2026").contains(text[to]))
            ++to;
        found.append({tokens[first].from, to, languageOf(text, tokens, first, last)});
    }
    return found;
}

QString marked(const QString &sentence, const QStringList &languages)
{
    if (languages.isEmpty())
        return sentence;
    const QList<Passage> passages = find(sentence);
    QString out;
    qsizetype copied = 0;
    for (const Passage &p : passages) {
        if (!languages.contains(p.language))
            continue;
        // Three marks and a two-letter code make five characters a passage, so eight leave room to
        // spare.
        if (out.isEmpty())
            out.reserve(sentence.size() + 8 * passages.size());
        out.append(QStringView(sentence).sliced(copied, p.from - copied));
        out.append(QChar(voicemarks::kLanguageOpen));
        out.append(p.language);
        out.append(QChar(voicemarks::kLanguageText));
        out.append(QStringView(sentence).sliced(p.from, p.to - p.from));
        out.append(QChar(voicemarks::kLanguageClose));
        // Counts in the sentence, not in out. A passage of an unwanted language does not move it,
        // so its text is copied unmarked with the next piece.
        copied = p.to;
    }
    // A passage is never empty, so zero here means that nothing was marked.
    if (copied == 0)
        return sentence;
    out.append(QStringView(sentence).sliced(copied));
    return out;
}

} // namespace latinpassages
