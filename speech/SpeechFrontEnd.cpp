/*
 * Rewrites a Russian sentence so that numbers, Roman numerals, common abbreviations and ё stand as
 * they are read aloud. The text is split into words and walked once from left to right, the rules
 * tried in a fixed order: ranges of periods, Roman numerals, digits, abbreviations, then ё.
 * Neighbouring words choose gender and case through small lookup tables, and russiannumbers spells
 * the number. Text that no rule touches is copied as it stands. Whether a full stop belongs to an
 * abbreviation is a separate question, answered without rewriting anything.
 */
#include "speech/SpeechFrontEnd.h"

#include "speech/RussianNumbers.h"
#include "speech/VoiceMarks.h"
#include "speech/YoWords.h"

#include <QHash>
#include <QList>

#include <optional>

namespace frontend {
namespace {

using russiannumbers::Case;
using russiannumbers::Gender;
using voicemarks::isWordChar;
using voicemarks::wordEnd;

// The gender and case an ordinal must take to agree with the word beside it.
struct Form
{
    Gender gender;
    Case grammaticalCase;
};

// The words a Roman numeral follows or comes before, in their forms.
const QHash<QString, Form> &numberedWords()
{
    // Built once, at the first call. The keys are in lower case, so callers look words up through
    // toLowerCase forms only.
    static const QHash<QString, Form> words = [] {
        QHash<QString, Form> w;
        const auto noun = [&](Gender g, std::initializer_list<std::pair<const char *, Case>> forms) {
            for (const auto &[form, c] : forms)
                w.insert(QString::fromUtf8(form), {g, c});
        };
        // Both «ы» and «и» are added to each stem, so the table also holds forms no text has, such
        // as «книгы»; they do no harm. «е» is entered as dative, which serves the locative too,
        // since a feminine ordinal is the same in both: «главе третьей».
        const auto feminine = [&](const char *stem) { // глава, книга, часть is below
            const QString s = QString::fromUtf8(stem);
            for (const auto &[end, c] : {std::pair{"а", Case::Nominative}, {"ы", Case::Genitive}, {"и", Case::Genitive},
                                         {"е", Case::Dative}, {"у", Case::Accusative}, {"ой", Case::Ablative}})
                w.insert(s + QString::fromUtf8(end), {Gender::Feminine, c});
        };
        feminine("глав");
        feminine("книг");
        feminine("песн");
        noun(Gender::Feminine, {{"часть", Case::Nominative}, {"части", Case::Genitive}, {"частью", Case::Ablative}});
        noun(Gender::Masculine, {{"том", Case::Nominative}, {"тома", Case::Genitive}, {"тому", Case::Dative},
                                 {"томе", Case::Locative}, {"акт", Case::Nominative}, {"акта", Case::Genitive},
                                 {"акте", Case::Locative}, {"раздел", Case::Nominative}, {"раздела", Case::Genitive},
                                 {"разделе", Case::Locative}, {"век", Case::Nominative}, {"века", Case::Genitive},
                                 {"веку", Case::Dative}, {"веком", Case::Ablative}, {"веке", Case::Locative},
                                 {"съезд", Case::Nominative}, {"съезда", Case::Genitive}, {"съезде", Case::Locative}});
        noun(Gender::Neuter, {{"действие", Case::Nominative}, {"действия", Case::Genitive}, {"действии", Case::Locative},
                              {"явление", Case::Nominative}, {"явления", Case::Genitive}, {"столетие", Case::Nominative},
                              {"столетия", Case::Genitive}, {"столетии", Case::Locative}});
        return w;
    }();
    return words;
}

// Words that come after their numeral: «XIX век».
bool followsItsNumeral(const QString &word)
{
    // The prefix covers the case forms: «век», «веку», «столетия».
    return word.startsWith(u"век") || word.startsWith(u"столети");
}

// Monarchs and popes, in the forms a book gives them: «Пётр I», «Петра I».
const QHash<QString, Form> &monarchs()
{
    // The keys keep their capital and are looked up in the printed spelling, so «Лев I» is a ruler
    // while «лев» is not.
    static const QHash<QString, Form> names = [] {
        QHash<QString, Form> n;
        // The nominative is given apart from the stem because some names change: «Павел» but
        // «Павла», «Лев» but «Льва». Hard and soft endings are both added to every stem.
        const auto masculine = [&](const char *nominative, const char *stem) {
            const QString s = QString::fromUtf8(stem);
            n.insert(QString::fromUtf8(nominative), {Gender::Masculine, Case::Nominative});
            for (const auto &[end, c] : {std::pair{"а", Case::Genitive}, {"я", Case::Genitive}, {"у", Case::Dative},
                                         {"ю", Case::Dative}, {"ом", Case::Ablative}, {"ем", Case::Ablative},
                                         {"е", Case::Locative}})
                n.insert(s + QString::fromUtf8(end), {Gender::Masculine, c});
        };
        for (const char *name : {"Александр", "Иван", "Людовик", "Генрих", "Карл", "Филипп", "Фридрих", "Вильгельм",
                                 "Георг", "Эдуард", "Ричард", "Иоанн", "Бенедикт", "Климент", "Наполеон", "Франциск",
                                 "Густав", "Яков", "Михаил", "Владимир", "Ярослав", "Василий", "Фёдор", "Федор",
                                 "Борис", "Константин", "Юстиниан", "Рамзес", "Отто", "Оттон", "Вацлав", "Сигизмунд"})
            masculine(name, name);
        masculine("Пётр", "Петр");
        masculine("Петр", "Петр");
        masculine("Павел", "Павл");
        masculine("Лев", "Льв");
        masculine("Николай", "Никола");
        masculine("Григорий", "Григори");
        masculine("Алексей", "Алексе");
        masculine("Пий", "Пи");
        masculine("Андрей", "Андре");
        // With soft endings «Марии» is entered first as genitive and then replaced by dative. The
        // result is the same, as a feminine ordinal has one form for both: «Марии Второй».
        const auto feminine = [&](const char *stem, bool soft) {
            const QString s = QString::fromUtf8(stem);
            for (const auto &[end, softEnd, c] :
                 {std::tuple{"а", "я", Case::Nominative}, {"ы", "и", Case::Genitive}, {"е", "и", Case::Dative},
                  {"у", "ю", Case::Accusative}, {"ой", "ей", Case::Ablative}})
                n.insert(s + QString::fromUtf8(soft ? softEnd : end), {Gender::Feminine, c});
        };
        feminine("Екатерин", false);
        feminine("Елизавет", false);
        feminine("Анн", false);
        feminine("Мари", true);
        return n;
    }();
    return names;
}

// Gives the value of a Roman numeral in capitals, or 0 for any other word. D and M are not among
// the digits, so «MCM» gives 0.
int romanValue(QStringView word)
{
    static const QString digits = QStringLiteral("IVXLC");
    static const int values[] = {1, 5, 10, 50, 100};
    if (word.isEmpty() || word.size() > 9)
        return 0;
    int total = 0;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const qsizetype d = digits.indexOf(word[i]);
        if (d < 0)
            return 0;
        const qsizetype next = i + 1 < word.size() ? digits.indexOf(word[i + 1]) : -1;
        // A digit before a larger one is subtracted. In «XIX» the values are 10, -1 and 10, which
        // make 19.
        total += next > d ? -values[d] : values[d];
    }
    // Only the canonical spelling is a numeral: «IIII», «VV», «IC» are not.
    static const char *const ones[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"};
    static const char *const tens[] = {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"};
    static const char *const hundreds[] = {"", "C", "CC", "CCC"};
    // The upper bound also keeps total / 100 inside the four entries of hundreds.
    if (total <= 0 || total >= 400)
        return 0;
    const QString canonical = QLatin1String(hundreds[total / 100]) + QLatin1String(tens[total / 10 % 10])
        + QLatin1String(ones[total % 10]);
    return canonical == word ? total : 0;
}

// Masculine is also the answer for endings that do not decide, and the caller then leaves the
// digits alone. After two, neuter needs no answer of its own, because «два» serves masculine and
// neuter alike.
Gender nounGender(const QString &noun, bool afterTwo)
{
    // The ending of the word after the number: after 1 it is nominative
    // («книга», «окно»), after 2 genitive singular («сестры», «дома»).
    if (afterTwo)
        return noun.endsWith(u'ы') || noun.endsWith(u'и') ? Gender::Feminine : Gender::Masculine;
    if (noun.endsWith(u'а') || noun.endsWith(u'я'))
        return Gender::Feminine;
    if (noun.endsWith(u'о') || noun.endsWith(u'е'))
        return Gender::Neuter;
    return Gender::Masculine;
}

// Expects the preposition in lower case. «в», «на», «с» and «по» are not in the table; yearWord
// and periodCase treat the ones they need themselves. An empty word gives no case.
std::optional<Case> caseAfter(const QString &preposition)
{
    static const QHash<QString, Case> cases = [] {
        QHash<QString, Case> c;
        for (const char *p : {"из", "от", "до", "около", "без", "для", "у", "после", "более", "менее", "свыше",
                              "кроме", "среди", "вокруг", "против", "возле", "мимо", "около"})
            c.insert(QString::fromUtf8(p), Case::Genitive);
        for (const char *p : {"к", "ко", "благодаря", "согласно"})
            c.insert(QString::fromUtf8(p), Case::Dative);
        for (const char *p : {"о", "об", "при"})
            c.insert(QString::fromUtf8(p), Case::Locative);
        for (const char *p : {"над", "под", "перед", "между", "за"})
            c.insert(QString::fromUtf8(p), Case::Ablative);
        return c;
    }();
    const auto it = cases.constFind(preposition);
    return it == cases.constEnd() ? std::nullopt : std::optional<Case>(*it);
}

bool isMonth(const QString &word)
{
    // Genitive forms only, as they stand in a date: «12 марта».
    static const QStringList months{u"января"_qs, u"февраля"_qs, u"марта"_qs,    u"апреля"_qs,
                                    u"мая"_qs,    u"июня"_qs,    u"июля"_qs,     u"августа"_qs,
                                    u"сентября"_qs, u"октября"_qs, u"ноября"_qs, u"декабря"_qs};
    return months.contains(word);
}

std::optional<Case> yearCase(const QString &word)
{
    static const QHash<QString, Case> forms{{u"год"_qs, Case::Nominative}, {u"года"_qs, Case::Genitive},
                                            {u"году"_qs, Case::Locative},  {u"годом"_qs, Case::Ablative},
                                            {u"годе"_qs, Case::Locative}};
    const auto it = forms.constFind(word);
    return it == forms.constEnd() ? std::nullopt : std::optional<Case>(*it);
}

// «г.» after a year, in the case its preposition asks for.
QString yearWord(const QString &preposition, bool afterMonth, Case *c)
{
    // A month before the year makes it genitive: «12 марта 1905 г.» ends in «года». «с» is tested
    // by hand because caseAfter does not know it.
    if (afterMonth || caseAfter(preposition) == Case::Genitive || preposition == u"с"_qs) {
        *c = Case::Genitive;
        return u"года"_qs;
    }
    if (preposition == u"в"_qs || preposition == u"во"_qs || preposition == u"на"_qs) {
        *c = Case::Locative;
        return u"году"_qs;
    }
    if (preposition == u"к"_qs) {
        *c = Case::Dative;
        return u"году"_qs;
    }
    *c = Case::Nominative;
    return u"год"_qs;
}

// A word's place in the sentence, from its first character up to but not including to.
struct Word
{
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
};

// Numbers as a reader says them: «тысяча восемьсот», not «одна тысяча
// восемьсот», and with their ё («четвёртая», «трём»), which the spelled-out
// form leaves as е.
QString said(QString words, const YoWords &yo)
{
    words = russiannumbers::withoutLeadingOne(std::move(words));
    // The few number words with ё that ICU spells with е.
    static const std::pair<QString, QString> numberYo[] = {
        {u"четверт"_qs, u"четвёрт"_qs}, {u"трем"_qs, u"трём"_qs}, {u"трех"_qs, u"трёх"_qs},
        {u"четырем"_qs, u"четырём"_qs}, {u"четырех"_qs, u"четырёх"_qs}};
    QString out;
    out.reserve(words.size());
    for (QString w : words.split(u' ')) {
        if (!out.isEmpty())
            out += u' ';
        // «трем» must be the whole word, otherwise «тремя» would turn into «трёмя». «четверт» is a
        // stem and matches by prefix, so «четвертая» becomes «четвёртая».
        for (const auto &[plain, withYo] : numberYo)
            if (w.startsWith(plain) && (plain != u"трем"_qs || w.size() == 4) && (plain != u"четырем"_qs || w.size() == 7))
                w.replace(0, plain.size(), withYo);
        // restore gives a null string when it has nothing to change, and the word is then kept.
        const QString withYo = yo.restore(w);
        out += withYo.isNull() ? w : withYo;
    }
    return out;
}

QString capitalized(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// An ordinal's ending after a hyphen: «5-й», «1-го», «3-я», «1990-х».
std::optional<Form> ordinalEnding(QStringView ending)
{
    // «го» and «му» are entered as masculine, which a neuter ordinal shares. «м» is entered as
    // locative, and spoken changes it to ablative where the preposition asks for that. «х» serves
    // the genitive plural as well: «девяностых».
    static const QHash<QString, Form> endings{
        {u"й"_qs, {Gender::Masculine, Case::Nominative}}, {u"ый"_qs, {Gender::Masculine, Case::Nominative}},
        {u"ий"_qs, {Gender::Masculine, Case::Nominative}}, {u"ой"_qs, {Gender::Masculine, Case::Nominative}},
        {u"го"_qs, {Gender::Masculine, Case::Genitive}},  {u"му"_qs, {Gender::Masculine, Case::Dative}},
        {u"м"_qs, {Gender::Masculine, Case::Locative}},   {u"я"_qs, {Gender::Feminine, Case::Nominative}},
        {u"ю"_qs, {Gender::Feminine, Case::Accusative}},  {u"е"_qs, {Gender::Neuter, Case::Nominative}},
        {u"х"_qs, {Gender::Plural, Case::Locative}},      {u"ми"_qs, {Gender::Plural, Case::Ablative}}};
    const auto it = endings.constFind(ending.toString());
    return it == endings.constEnd() ? std::nullopt : std::optional<Form>(*it);
}

QString percentWord(qint64 n)
{
    const qint64 lastTwo = n % 100;
    // The teens go first, as their last digit misleads: 112 ends in 12 and takes «процентов»,
    // while 22 takes «процента».
    if (lastTwo >= 11 && lastTwo <= 14)
        return u"процентов"_qs;
    switch (n % 10) {
    case 1: return u"процент"_qs;
    case 2: case 3: case 4: return u"процента"_qs;
    default: return u"процентов"_qs;
    }
}

// The case a preposition gives the years or centuries after it: «в 1860-х
// годах», «с XVIII века», «к XIX веку». After another word a period is its
// genitive («конец XIX в.»); at the start of a clause, or after «и», its
// nominative.
Case periodCase(const QString &prev)
{
    if (prev == u"в"_qs || prev == u"во"_qs || prev == u"на"_qs || prev == u"о"_qs || prev == u"об"_qs)
        return Case::Locative;
    if (prev == u"с"_qs || prev == u"со"_qs)
        return Case::Genitive;
    if (prev == u"к"_qs || prev == u"ко"_qs)
        return Case::Dative;
    if (prev == u"по"_qs || prev == u"про"_qs || prev == u"через"_qs)
        return Case::Accusative;
    if (const auto c = caseAfter(prev))
        return *c;
    static const QStringList conjunctions{u"и"_qs, u"а"_qs, u"но"_qs, u"или"_qs, u"да"_qs};
    // The test for an empty word must come first, as prev[0] needs a character to read. A word in
    // another script, or a number, tells nothing about case and counts as a beginning.
    if (prev.isEmpty() || conjunctions.contains(prev) || prev[0].script() != QChar::Script_Cyrillic)
        return Case::Nominative;
    return Case::Genitive;
}

// The nouns of periods in every case, in the order of Case.
const QStringList &periodNoun(bool ofCenturies, bool plural)
{
    // Callers index these lists with int(Case), so a change in the order of the enumeration must
    // be made here too.
    static const QStringList years{u"годы"_qs, u"годов"_qs, u"годам"_qs, u"годы"_qs, u"годах"_qs, u"годами"_qs};
    static const QStringList century{u"век"_qs, u"века"_qs, u"веку"_qs, u"век"_qs, u"веке"_qs, u"веком"_qs};
    static const QStringList centuries{u"века"_qs, u"веков"_qs, u"векам"_qs, u"века"_qs, u"веках"_qs, u"веками"_qs};
    // Years have only their plural here; the plural argument matters for centuries alone.
    return !ofCenturies ? years : plural ? centuries : century;
}

// A printed plural of a period noun and its case: «в 1860–1870-х годах».
std::optional<Case> printedPluralCase(const QString &word, bool centuries)
{
    const QStringList &forms = periodNoun(centuries, true);
    // «годы» and «века» stand for two cases; the nominative is the likelier.
    const qsizetype at = forms.indexOf(word);
    // «века» is refused because it is also the genitive singular, «XIX века». «годы» is found at
    // index 0 and gives the nominative.
    if (at < 0 || (centuries && at == 0))
        return std::nullopt;
    return Case(at);
}

// Accepts ASCII digits only, and an empty text is not a number.
bool allDigits(QStringView s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// A year as printed in a range: three or four digits, «1870-х» for a decade.
std::optional<std::pair<qint64, bool>> rangeYear(QStringView word)
{
    // The ending is cut off before the digits are tested: «1870-х» gives 1870 and true, «1870»
    // gives 1870 and false. A leading zero or another length gives nothing.
    bool decade = word.endsWith(u"-х");
    if (decade)
        word.chop(2);
    if (word.size() < 3 || word.size() > 4 || !allDigits(word) || word[0] == u'0')
        return std::nullopt;
    return std::pair{word.toLongLong(), decade};
}

} // namespace

QString spoken(const QString &sentence)
{
    return spoken(sentence, YoWords::installed());
}

// Works in two passes: the first finds the words, the second replaces some of them. A rule that
// fires ends the turn of its word, so the order of the rules decides between them. changes may be
// null; the counts then go to a local object.
QString spoken(const QString &sentence, const YoWords &yo, Changes *changes)
{
    Changes ignored;
    Changes &changed = changes ? *changes : ignored;
    // The words, outside the dictionary's phoneme codes.
    QList<Word> words;
    const qsizetype n = sentence.size();
    for (qsizetype i = 0; i < n;) {
        if (sentence[i] == QChar(voicemarks::kPhonemesOpen)) {
            // An opening mark without its closing one hides the rest of the sentence from the
            // rules.
            const qsizetype close = sentence.indexOf(QChar(voicemarks::kPhonemesClose), i);
            i = close < 0 ? n : close + 1;
            continue;
        }
        if (!isWordChar(sentence[i])) {
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(sentence, i);
        words.append({i, end, sentence.sliced(i, end - i)});
        i = end;
    }
    // An index outside the list gives an empty string, so rules may ask for neighbours at either
    // end without a bounds check.
    const auto lower = [&](qsizetype k) { return k >= 0 && k < words.size() ? words[k].text.toLower() : QString(); };
    // Only blanks (and no line break) between two words.
    const auto spaced = [&](qsizetype k) {
        if (k + 1 >= words.size())
            return false;
        for (qsizetype i = words[k].to; i < words[k + 1].from; ++i)
            if (sentence[i] != u' ' && sentence[i] != u'\u00A0' && sentence[i] != u'\t')
                return false;
        return true;
    };
    // Unlike lower, this needs a valid index; callers make sure that the word exists.
    const auto dotAfter = [&](qsizetype k) { return words[k].to < n && sentence[words[k].to] == u'.'; };

    QString out;
    out.reserve(n + n / 4);
    qsizetype copied = 0;
    // Points at the counter that replace raises, so each group of rules sets it before replacing.
    qint64 *kind = &changed.numbers;
    // Copies the untouched text since the last replacement and then the new words. Calls must go
    // from left to right without overlap, which is why a rule that takes in several words also
    // moves k past them.
    const auto replace = [&](qsizetype from, qsizetype to, const QString &with) {
        ++*kind;
        out.append(QStringView(sentence).sliced(copied, from - copied));
        out.append(with);
        copied = to;
    };

    const auto ordinal = [&](qint64 v, Gender g, Case c) { return said(russiannumbers::ordinal(v, g, c), yo); };
    const auto cardinal = [&](qint64 v, Gender g, Case c) { return said(russiannumbers::cardinal(v, g, c), yo); };
    // A range of years or centuries, «1860–1870-х», «XVIII–XIX», in one word
    // when joined by a hyphen.
    struct Range
    {
        qint64 first = 0;
        qint64 second = 0;
        bool roman = false;
        bool decade = false;
        qsizetype last = 0; // the word that holds the second
        QString separator;
    };
    // Finds two ends joined inside one word or standing in two words with a dash between. Both
    // must be Roman numerals or both years, and the second must be larger, so «1870–1860» is no
    // range.
    const auto periodRange = [&](qsizetype k) -> std::optional<Range> {
        const QString &t = words[k].text;
        Range r;
        QStringView a, b;
        // The first hyphen divides the word: «1860-1870-х» gives «1860» and «1870-х». A lone
        // «1870-х» gives «1870» and «х», which is no year, and so is left to the rule for ordinal
        // endings.
        if (const qsizetype hyphen = t.indexOf(u'-'); hyphen > 0) {
            a = QStringView(t).first(hyphen);
            b = QStringView(t).sliced(hyphen + 1);
            r.last = k;
            r.separator = u" – "_qs;
        } else {
            if (k + 1 >= words.size())
                return std::nullopt;
            // Exactly one dash may stand between the words, with blanks around it. The line break
            // is looked for in the untrimmed text, as trimming would hide it.
            const QStringView between = QStringView(sentence).sliced(words[k].to, words[k + 1].from - words[k].to);
            const QStringView dash = between.trimmed();
            if (dash.size() != 1 || !QStringView(u"–—-").contains(dash[0]) || between.contains(u'\n'))
                return std::nullopt;
            a = t;
            b = words[k + 1].text;
            r.last = k + 1;
            r.separator = between.toString();
        }
        if (romanValue(a) > 0 && romanValue(b) > 0) {
            r.roman = true;
            r.first = romanValue(a);
            r.second = romanValue(b);
        } else if (const auto from = rangeYear(a), to = rangeYear(b); from && to && !from->second) {
            r.first = from->first;
            r.second = to->first;
            r.decade = to->second;
        } else {
            return std::nullopt;
        }
        if (r.second <= r.first)
            return std::nullopt;
        return r;
    };

    for (qsizetype k = 0; k < words.size(); ++k) {
        const Word &w = words[k];
        // Empty when a comma, a line break or anything else but blanks lies between, so case is
        // not taken across punctuation.
        const QString prev = k > 0 && spaced(k - 1) ? lower(k - 1) : QString();
        const QString next = spaced(k) ? lower(k + 1) : QString();

        // «в 1860–1870-х гг.», «XVIII–XIX вв.»: both ends in the case of
        // the period, which the abbreviation or the printed noun gives.
        if (const auto r = periodRange(k)) {
            const qsizetype m = r->last + 1;
            const QString after = spaced(r->last) ? lower(m) : QString();
            Case c = periodCase(prev);
            QString noun;
            qsizetype end = words[r->last].to;
            // Decades are spoken in the plural, «шестидесятых», single years and centuries in the
            // singular.
            Gender g = r->decade ? Gender::Plural : Gender::Masculine;
            bool known = true;
            const auto numbered = numberedWords().constFind(prev);
            if (r->roman && numbered != numberedWords().constEnd() && !followsItsNumeral(prev)) {
                // «главы III–IV»
                g = numbered->gender;
                c = numbered->grammaticalCase;
            } else if (after == (r->roman ? u"вв"_qs : u"гг"_qs) && dotAfter(m)) {
                // A decade is locative after «в», «на» or «о» and genitive otherwise.
                if (r->decade && c != Case::Locative)
                    c = Case::Genitive;
                // In «в XVIII–XIX вв.» the case is locative, index 4, so the noun is «веках».
                noun = u' ' + periodNoun(r->roman, true)[int(c)];
                end = words[m].to + 1;
            } else if (const auto printed = printedPluralCase(after, r->roman)) {
                c = *printed;
            } else if (r->decade) {
                c = c == Case::Locative ? Case::Locative : Case::Genitive;
            } else {
                // Without a noun, plain years such as «1861–1865» or centuries have no certain
                // case; their words go on to the rules below.
                known = false;
            }
            if (known) {
                kind = r->roman ? &changed.roman : &changed.numbers;
                replace(w.from, end, ordinal(r->first, g, c) + r->separator + ordinal(r->second, g, c) + noun);
                // When the abbreviation was taken in, the walk goes on after it. A noun printed in
                // full is not replaced, so it still gets its own turn.
                k = end > words[r->last].to ? m : r->last;
                continue;
            }
        }

        kind = &changed.numbers;
        if (const int roman = romanValue(w.text)) {
            kind = &changed.roman;
            // «XIX в.», «в XIX в.»: the century, in the case its place asks for.
            if ((next == u"в"_qs || next == u"вв"_qs) && dotAfter(k + 1)) {
                const Case c = periodCase(prev);
                // The full stop goes with the abbreviation: «в XIX в.» becomes «в девятнадцатом
                // веке».
                replace(w.from, words[k + 1].to + 1,
                        ordinal(roman, Gender::Masculine, c) + u' ' + periodNoun(true, next == u"вв"_qs)[int(c)]);
                ++k;
                continue;
            }
            // Monarchs need the printed capital, which prev has lost.
            const QString original = k > 0 && spaced(k - 1) ? words[k - 1].text : QString();
            if (const auto it = numberedWords().constFind(prev); it != numberedWords().constEnd()) {
                replace(w.from, w.to, ordinal(roman, it->gender, it->grammaticalCase));
                continue;
            }
            if (const auto it = monarchs().constFind(original); it != monarchs().constEnd()) {
                // A ruler's number is written like a name: «Петра I» becomes «Петра Первого».
                replace(w.from, w.to, capitalized(ordinal(roman, it->gender, it->grammaticalCase)));
                continue;
            }
            // Only forms of «век» and «столетие» may stand after their numeral here; the other
            // nouns are accepted before it.
            if (const auto it = numberedWords().constFind(next); it != numberedWords().constEnd() && followsItsNumeral(next)) {
                replace(w.from, w.to, ordinal(roman, it->gender, it->grammaticalCase));
                continue;
            }
            // Alone on its line: a heading's number.
            const qsizetype lineStart = sentence.lastIndexOf(u'\n', w.from) + 1;
            qsizetype lineEnd = sentence.indexOf(u'\n', w.to);
            if (lineEnd < 0)
                lineEnd = n;
            const QString line = sentence.sliced(lineStart, lineEnd - lineStart).trimmed();
            // A lone «I» counts as a heading only as the first word of the text; larger numerals
            // count on any line of their own. «IV.» becomes «Четыре.».
            if ((line == w.text || line == w.text + u'.') && (roman > 1 || k == 0)) {
                replace(w.from, w.to, capitalized(cardinal(roman, Gender::Masculine, Case::Nominative)));
                continue;
            }
            // A numeral with no such neighbour stays as printed and skips the abbreviation and ё
            // rules.
            continue;
        }

        bool isNumber = !w.text.isEmpty();
        for (const QChar c : w.text)
            isNumber = isNumber && c >= u'0' && c <= u'9';
        // «5-й», «1990-х»: a number, a hyphen and an ordinal's ending.
        if (const qsizetype hyphen = w.text.indexOf(u'-'); hyphen > 0 && !isNumber) {
            bool digits = true;
            for (const QChar c : w.text.first(hyphen))
                digits = digits && c >= u'0' && c <= u'9';
            // At most nine digits are taken, well within the range of qint64.
            const auto form = digits && hyphen <= 9 ? ordinalEnding(QStringView(w.text).sliced(hyphen + 1)) : std::nullopt;
            if (form) {
                // «м» ends both «пятом» and «пятым». Directly after «в», «на» or «о» it stays
                // locative; elsewhere «5-м» becomes ablative, «пятым».
                Case c = form->grammaticalCase;
                if (c == Case::Locative && form->gender != Gender::Plural
                    && (prev.isEmpty() || !(prev == u"в"_qs || prev == u"на"_qs || prev == u"о"_qs)))
                    c = Case::Ablative;
                replace(w.from, w.to, ordinal(w.text.first(hyphen).toLongLong(), form->gender, c));
                continue;
            }
        }
        // A number with a leading zero, such as «007», or with more than nine digits is not
        // spelled out.
        if (isNumber && w.text.size() <= 9 && !(w.text.size() > 1 && w.text[0] == u'0')) {
            const qint64 value = w.text.toLongLong();
            // A decimal fraction, «5,5», «0,25 %»; not a list of numbers, «1,2,3».
            const auto numberAt = [&](qsizetype i) { return i >= 0 && i < words.size() && allDigits(words[i].text); };
            const auto commaBetween = [&](qsizetype i) {
                return numberAt(i) && numberAt(i + 1) && words[i + 1].from == words[i].to + 1 && sentence[words[i].to] == u',';
            };
            // A comma on a further side means a list: in «1,2,3» the first pair is refused for the
            // comma after it, the second for the comma before it. Four digits are the most that
            // decimal takes.
            if (commaBetween(k) && words[k + 1].text.size() <= 4 && !commaBetween(k + 1) && !commaBetween(k - 1)) {
                // The fraction is passed as text, not as a value, so that the zero in «5,05» is
                // kept.
                QString number = said(russiannumbers::decimal(value, words[k + 1].text, caseAfter(prev).value_or(Case::Nominative)), yo);
                qsizetype end = words[k + 1].to;
                qsizetype at = end;
                while (at < n && (sentence[at] == u' ' || sentence[at] == u'\u00A0'))
                    ++at;
                // A fraction of a percent is «процента».
                if (at < n && sentence[at] == u'%') {
                    number += u" процента"_qs;
                    end = at + 1;
                }
                replace(w.from, end, number);
                // The digits after the comma were taken in with the whole part and must not get a
                // turn of their own.
                ++k;
                continue;
            }
            // A date: «12 марта», «к 12 марта».
            if (value >= 1 && value <= 31 && isMonth(next)) {
                // The neuter shows only in the accusative: «по 12 марта» gives «двенадцатое». The
                // genitive, «двенадцатого», is the same as the masculine.
                const Case c = prev == u"к"_qs ? Case::Dative : prev == u"по"_qs ? Case::Accusative : Case::Genitive;
                replace(w.from, w.to, ordinal(value, Gender::Neuter, c));
                continue;
            }
            // A year: «в 1812 году», «1905 г.», «12 марта 1905 года».
            const bool afterMonth = k > 0 && isMonth(lower(k - 1));
            if (w.text.size() >= 3 && w.text.size() <= 4) {
                // «с 1861 по 1865 год»: the first year of the two is «с» its genitive.
                if ((prev == u"с"_qs || prev == u"от"_qs) && (next == u"по"_qs || next == u"до"_qs) && spaced(k + 1)
                    && k + 2 < words.size() && rangeYear(words[k + 2].text) && !words[k + 2].text.contains(u'-')
                    && spaced(k + 2)
                    && (yearCase(lower(k + 3)) || (lower(k + 3) == u"г"_qs && dotAfter(k + 3)))) {
                    // Only the first year is replaced here. The second has its own noun after it,
                    // and its turn comes later in the walk: «с 1861 по 1865 год» ends in «пятый
                    // год».
                    replace(w.from, w.to, said(russiannumbers::yearOrdinal(value, Case::Genitive), yo));
                    continue;
                }
                // The printed noun gives the case and stays in the text: «в 1812 году» becomes
                // «тысяча восемьсот двенадцатом году».
                if (const auto c = yearCase(next)) {
                    replace(w.from, w.to, said(russiannumbers::yearOrdinal(value, *c), yo));
                    continue;
                }
                if (next == u"г"_qs && dotAfter(k + 1)) {
                    Case c;
                    const QString word = yearWord(prev, afterMonth, &c);
                    replace(w.from, words[k + 1].to + 1, said(russiannumbers::yearOrdinal(value, c), yo) + u' ' + word);
                    ++k;
                    continue;
                }
            }
            // «5 %»
            qsizetype at = w.to;
            while (at < n && (sentence[at] == u' ' || sentence[at] == u'\u00A0'))
                ++at;
            if (at < n && sentence[at] == u'%') {
                // The number is put in the nominative whatever stands before it: «21 %» becomes
                // «двадцать один процент».
                replace(w.from, at + 1, cardinal(value, Gender::Masculine, Case::Nominative) + u' ' + percentWord(value));
                continue;
            }
            // After a preposition: «из 5 домов», «около 40 человек», «к 3 часам».
            const bool genderless = value % 10 != 1 || value % 100 == 11;
            // Numbers ending in 1, except 11, change with gender in these cases and are left out.
            // The table gives no nominative or accusative, so 2 is the same for every gender:
            // «двух», «двум», «двумя».
            if (const auto c = caseAfter(prev); c && genderless) {
                replace(w.from, w.to, cardinal(value, Gender::Masculine, *c));
                continue;
            }
            // «21 книга», «2 сестры», «1 окно»: the gender of the word after.
            static const QStringList functionWords{u"по"_qs, u"на"_qs, u"из"_qs, u"до"_qs, u"от"_qs, u"за"_qs,
                                                   u"под"_qs, u"над"_qs, u"при"_qs, u"про"_qs, u"для"_qs, u"без"_qs,
                                                   u"или"_qs, u"что"_qs, u"как"_qs, u"где"_qs, u"это"_qs, u"его"_qs};
            if (next.size() >= 3 && !functionWords.contains(next) && !caseAfter(prev) && value % 100 != 11 && value % 100 != 12
                && (value % 10 == 1 || value % 10 == 2) && next[0].isLetter() && next[0].script() == QChar::Script_Cyrillic) {
                const Gender g = nounGender(next, value % 10 == 2);
                // Masculine is left in digits, as it is also the answer for an ending that does
                // not decide. «2 сестры» becomes «две сестры».
                if (g != Gender::Masculine) {
                    replace(w.from, w.to, cardinal(value, g, Case::Nominative));
                    continue;
                }
            }
            // A number that no rule has claimed stays in digits and skips the abbreviations and ё.
            continue;
        }

        // The common abbreviations of Russian prose, said in full.
        kind = &changed.abbreviations;
        if (dotAfter(k)) {
            static const QHash<QString, QString> single{
                {u"см"_qs, u"смотри"_qs},   {u"стр"_qs, u"страница"_qs}, {u"руб"_qs, u"рублей"_qs},
                {u"коп"_qs, u"копеек"_qs},  {u"тыс"_qs, u"тысяч"_qs},    {u"проф"_qs, u"профессор"_qs},
                {u"акад"_qs, u"академик"_qs}, {u"ул"_qs, u"улица"_qs},   {u"им"_qs, u"имени"_qs},
                {u"др"_qs, u"другие"_qs},    {u"пр"_qs, u"прочее"_qs}};
            const QString word = w.text;
            const bool afterI = prev == u"и"_qs;
            // The second letter may lack its full stop when it is the last word of the text.
            if (word == u"т"_qs && k + 1 < words.size() && (dotAfter(k + 1) || k + 2 == words.size())) {
                const QString second = words[k + 1].text;
                // «д» and «п» count only after «и», while «т. е.» and «т. к.» need nothing before
                // them.
                const QString said = second == u"е"_qs ? u"то есть"_qs
                    : second == u"к"_qs                 ? u"так как"_qs
                    : second == u"д"_qs && afterI       ? u"так далее"_qs
                    : second == u"п"_qs && afterI       ? u"тому подобное"_qs
                                                        : QString();
                if (!said.isEmpty()) {
                    replace(w.from, words[k + 1].to + (dotAfter(k + 1) ? 1 : 0), said);
                    ++k;
                    continue;
                }
            }
            // Without «и» before them these two stay as printed and skip the ё rule as well.
            if ((word == u"др"_qs || word == u"пр"_qs) && !afterI)
                continue;
            if (const auto it = single.constFind(word); it != single.constEnd()) {
                replace(w.from, w.to + 1, *it);
                continue;
            }
        }
        if (w.text == u"млн"_qs || w.text == u"млрд"_qs) {
            // The genitive plural is used whatever number stands before it, and the full stop is
            // taken in only if there is one.
            replace(w.from, w.to + (dotAfter(k) ? 1 : 0), w.text == u"млн"_qs ? u"миллионов"_qs : u"миллиардов"_qs);
            continue;
        }

        kind = &changed.yo;
        const QString withYo = yo.restore(w.text);
        if (!withYo.isNull())
            replace(w.from, w.to, withYo);
    }
    // Every replacement ends beyond position 0, so a zero here means that nothing was replaced.
    if (copied == 0)
        return sentence;
    out.append(QStringView(sentence).sliced(copied));
    return out;
}

// before is the text up to the stop, without it, and next is what follows. True means the sentence
// goes on after the stop.
bool stopInsideSentence(QStringView before, QStringView next)
{
    // The word right before the stop.
    qsizetype start = before.size();
    while (start > 0 && before[start - 1].isLetter())
        --start;
    const QStringView word = before.sliced(start);
    // A number before the stop leaves no word, and letters joined to another word character are
    // only the tail of a longer word.
    if (word.isEmpty() || (start > 0 && isWordChar(before[start - 1])))
        return false;
    static const QStringList abbreviations{u"т"_qs,  u"е"_qs,    u"к"_qs,   u"см"_qs,   u"стр"_qs,  u"руб"_qs,
                                           u"коп"_qs, u"тыс"_qs, u"проф"_qs, u"акад"_qs, u"ул"_qs,   u"им"_qs,
                                           u"млн"_qs, u"млрд"_qs, u"г"_qs,  u"гг"_qs,   u"в"_qs,   u"вв"_qs};
    qsizetype at = 0;
    while (at < next.size() && (next[at] == u' ' || next[at] == u'\u00A0'))
        ++at;
    // Every rule below needs a blank and then a letter or digit, so a stop at the end of the text
    // gives false.
    const bool spaceThenWord = at > 0 && at < next.size() && next[at].isLetterOrNumber();
    // «т. е.», «т. к.»: the first letter goes on to its second.
    if (word == u"т" && spaceThenWord && (next[at] == u'е' || next[at] == u'к' || next[at] == u'д' || next[at] == u'п')
        && at + 1 < next.size() && next[at + 1] == u'.')
        return true;
    // An initial: one capital letter, then a name (or another initial and a name).
    if (word.size() == 1 && word[0].isUpper() && word[0] != u'Я' && word[0].script() == QChar::Script_Cyrillic
        && spaceThenWord
        && next[at].isUpper()) {
        qsizetype end = at;
        while (end < next.size() && next[end].isLetter())
            ++end;
        // «А. Пушкин»: a capital followed by a name of two letters or more.
        if (end - at >= 2)
            return true;
        // «А. С. Пушкин»: the first stop is decided by asking the same about the second. next
        // grows shorter with each call, so the recursion ends.
        if (end - at == 1 && end < next.size() && next[end] == u'.')
            return stopInsideSentence(next.first(end), next.sliced(end + 1));
        return false;
    }
    // An abbreviation followed by more of its sentence in lower case or
    // digits; «г.» only after a year, «в.» only after a Roman numeral.
    if (abbreviations.contains(word.toString()) && word != u"т" && word != u"е" && word != u"к" && spaceThenWord
        && !next[at].isUpper()) {
        if (word != u"г" && word != u"гг" && word != u"в" && word != u"вв")
            return true;
        // Steps back over the blanks to the word before the abbreviation: in «в 1905 г. он» that
        // is «1905».
        qsizetype end = start;
        while (end > 0 && before[end - 1] == u' ')
            --end;
        qsizetype from = end;
        while (from > 0 && (isWordChar(before[from - 1]) || before[from - 1] == u'-'))
            --from;
        QStringView previous = before.sliced(from, end - from);
        // «1860–1870-х гг.»: a decade is a year too.
        if (previous.endsWith(u"-х"))
            previous.chop(2);
        // An empty or short word fails on its length, so «г.» with no year before it ends the
        // sentence.
        bool year = previous.size() >= 3 && previous.size() <= 4;
        for (const QChar c : previous)
            year = year && c.isDigit();
        // «г» and «гг» need the year, «в» and «вв» a Roman numeral: «XIX в. был» gives 19 and goes
        // on.
        return word.startsWith(u'г') ? year : romanValue(previous) > 0;
    }
    // The stop after the second letter of «т. е.»: the four last characters of before must be «т»,
    // a stop, a plain space and the letter. A capital after it starts a new sentence.
    if ((word == u"е" || word == u"к") && before.size() >= 4 && before.sliced(before.size() - 4, 3) == u"т. ")
        return spaceThenWord && !next[at].isUpper();
    return false;
}

} // namespace frontend
