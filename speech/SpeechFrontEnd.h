#pragma once
// What the voice says for a sentence printed for readers: Roman numerals
// after the words that take them, years, dates, ranges of years and
// centuries («1860–1870-х гг.», «XVIII–XIX вв.»), numbers that agree with
// the preposition or the word after them, ordinals with their endings,
// decimals and percents, the common abbreviations, and ё where the word is
// always written with it. One
// pass over the sentence; what it does not know stays as printed. Phoneme
// codes of the voice's dictionary pass through untouched.

#include <QString>

class YoWords;

namespace frontend {

// What a pass changed, by kind.
struct Changes
{
    qint64 roman = 0;
    qint64 numbers = 0;
    qint64 abbreviations = 0;
    qint64 yo = 0;
};

QString spoken(const QString &sentence, const YoWords &yo, Changes *changes = nullptr);
QString spoken(const QString &sentence);

// True when a full stop right before position `dot` of text (the word before
// it, up to 12 characters) ends an abbreviation or an initial that does not
// end a sentence: «т. е.», «и т. д.», «А. С. Пушкин», «см.». next is what
// follows the stop (a few dozen characters).
bool stopInsideSentence(QStringView before, QStringView next);

} // namespace frontend
