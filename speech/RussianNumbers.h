#pragma once
// Russian numbers in words, in any case and gender, cardinal or ordinal, as
// ICU's rule-based number format spells them.

#include <QString>

namespace russiannumbers {

enum class Case { Nominative, Genitive, Dative, Accusative, Locative, Ablative };
enum class Gender { Masculine, Feminine, Neuter, Plural };

QString cardinal(qint64 number, Gender gender = Gender::Masculine, Case grammaticalCase = Case::Nominative);
QString ordinal(qint64 number, Gender gender = Gender::Masculine, Case grammaticalCase = Case::Nominative);
// A year as a reader says it: «тысяча восемьсот двенадцатом», not «одна тысяча…».
QString yearOrdinal(qint64 year, Case grammaticalCase);
// A decimal fraction, «5,5»: «пять целых пять десятых»; fraction is its
// digits after the comma (one to four), in the case asked for.
QString decimal(qint64 whole, QStringView fraction, Case grammaticalCase);
// Spelled-out words as a reader says them: a leading «одна тысяча» (in any
// case: «одной тысячи», «одну тысячу») is only «тысяча».
QString withoutLeadingOne(QString words);

} // namespace russiannumbers
