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

} // namespace russiannumbers
