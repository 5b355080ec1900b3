#include "speech/RussianNumbers.h"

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
            format.reset();
            return QString::number(number);
        }
    }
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
    QString words = ordinal(year, Gender::Masculine, grammaticalCase);
    static const QString one = QStringLiteral("одна ");
    if (year >= 1000 && year < 2000 && words.startsWith(one))
        words.remove(0, one.size());
    return words;
}

} // namespace russiannumbers
