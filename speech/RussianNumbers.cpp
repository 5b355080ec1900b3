/*
 * Writes whole numbers, years and decimal fractions out as Russian words in a given gender and
 * case, using ICU's spell-out rules. cardinal and ordinal pass straight to spell, which holds the
 * one shared formatter; yearOrdinal and decimal build on them and drop the «одна» that ICU puts
 * before «тысяча». When ICU fails, spell returns the number in digits.
 */
#include "speech/RussianNumbers.h"

#include <QStringList>

#include <unicode/locid.h>
#include <unicode/rbnf.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace russiannumbers {
namespace {

const char *genderName(Gender g)
{
    switch (g) {
    case Gender::Masculine: return "masculine";
    case Gender::Feminine: return "feminine";
    case Gender::Neuter: return "neuter";
    case Gender::Plural: return "plural";
    }
    return "masculine";
}

// The nominative has no suffix: ICU's plain rule name stands for it.
const char *caseSuffix(Case c)
{
    switch (c) {
    case Case::Nominative: return "";
    case Case::Genitive: return "-genitive";
    case Case::Dative: return "-dative";
    case Case::Accusative: return "-accusative";
    case Case::Locative: return "-locative";
    case Case::Ablative: return "-ablative";
    }
    return "";
}

QString spell(qint64 number, const char *kind, Gender g, Case c)
{
    // One formatter for the process: made once, used under a lock (ICU's
    // formatters are not to be shared between threads unguarded).
    static std::mutex mutex;
    static std::unique_ptr<icu::RuleBasedNumberFormat> format;
    std::lock_guard lock(mutex);
    UErrorCode status = U_ZERO_ERROR;
    if (!format) {
        format = std::make_unique<icu::RuleBasedNumberFormat>(icu::URBNF_SPELLOUT, icu::Locale("ru"), status);
        if (U_FAILURE(status)) {
            // Dropped so that the next call tries again instead of using a half-made formatter.
            format.reset();
            return QString::number(number);
        }
    }
    // For example «%spellout-cardinal-feminine-genitive». A name ICU does not know sets a failure
    // status, and the digits are returned.
    const QByteArray rules = QByteArray("%spellout-") + kind + '-' + genderName(g) + caseSuffix(c);
    icu::UnicodeString out;
    icu::FieldPosition position;
    status = U_ZERO_ERROR;
    format->format(int64_t(number), icu::UnicodeString::fromUTF8(rules.constData()), out, position, status);
    if (U_FAILURE(status))
        return QString::number(number);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

QString cardinal(qint64 number, Gender gender, Case grammaticalCase)
{
    return spell(number, "cardinal", gender, grammaticalCase);
}

QString ordinal(qint64 number, Gender gender, Case grammaticalCase)
{
    return spell(number, "ordinal", gender, grammaticalCase);
}

QString yearOrdinal(qint64 year, Case grammaticalCase)
{
    // Masculine to agree with «год»: 1812 is «тысяча восемьсот двенадцатый».
    return withoutLeadingOne(ordinal(year, Gender::Masculine, grammaticalCase));
}

// fraction must hold at least one digit. Digits after the fourth are cut off, not rounded, and
// leading zeros only choose the denominator: 2 and "05" give «две целых пять сотых».
QString decimal(qint64 whole, QStringView fraction, Case c)
{
    // «одна целая», «две целых», «пяти десятых»: the words after a number
    // are feminine, singular after one and plural (the genitive after two
    // to four in the nominative) otherwise.
    const auto ending = [c](qint64 n) {
        // Both tables are indexed by the case's number, so their order must follow that of Case.
        static const char16_t *const one[] = {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"};
        static const char16_t *const many[] = {u"ых", u"ых", u"ым", u"ых", u"ых", u"ыми"};
        // 1 and 21 take the singular, 11 and 111 the plural.
        const bool single = n % 10 == 1 && n % 100 != 11;
        return QString::fromUtf16((single ? one : many)[int(c)]);
    };
    static const char16_t *const denominators[] = {u"десят", u"сот", u"тысячн", u"десятитысячн"};
    const qsizetype digits = qBound(qsizetype(1), fraction.size(), qsizetype(4));
    const qint64 part = fraction.first(digits).toLongLong();
    return withoutLeadingOne(cardinal(whole, Gender::Feminine, c)) + QStringLiteral(" цел") + ending(whole)
        + QLatin1Char(' ') + withoutLeadingOne(cardinal(part, Gender::Feminine, c)) + QLatin1Char(' ')
        + QString::fromUtf16(denominators[digits - 1]) + ending(part);
}

QString withoutLeadingOne(QString words)
{
    // Only a first word directly before «тысяч…» can go: «одна тысяча двести» loses it, while
    // «двадцать одна тысяча» and a lone «одна» stay whole.
    const qsizetype space = words.indexOf(u' ');
    if (space < 0 || !QStringView(words).sliced(space + 1).startsWith(u"тысяч"))
        return words;
    static const QStringList ones{QStringLiteral("одна"), QStringLiteral("одной"), QStringLiteral("одну"),
                                  QStringLiteral("одною")};
    if (ones.contains(QStringView(words).first(space)))
        words.remove(0, space + 1);
    return words;
}

} // namespace russiannumbers
