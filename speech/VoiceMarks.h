#pragma once
// Marks the voice puts into the text it hands to its engine. A stress mark
// (U+0301) right after a vowel stresses that vowel, wherever it comes from:
// the book itself or a pronunciation of the voice's dictionary. Phoneme codes
// chosen by the dictionary travel between two private-use characters, which
// no book text may carry (the voice drops them from what it is given).
// A passage in another language (a French phrase in a Russian book) goes
// between kLanguageOpen and kLanguageClose, its language's code (ASCII,
// "fr") between kLanguageOpen and kLanguageText.

#include <QChar>
#include <QString>
#include <QStringView>

namespace voicemarks {

inline constexpr char16_t kStress = u'\u0301';
inline constexpr char16_t kPhonemesOpen = u'\uE000';
inline constexpr char16_t kPhonemesClose = u'\uE001';
inline constexpr char16_t kLanguageOpen = u'\uE002';
inline constexpr char16_t kLanguageText = u'\uE003';
inline constexpr char16_t kLanguageClose = u'\uE004';

inline bool isMarker(QChar c)
{
    return c.unicode() >= kPhonemesOpen && c.unicode() <= kLanguageClose;
}

inline bool isVowel(QChar c)
{
    static constexpr QStringView vowels = u"аеёиоуыэюяАЕЁИОУЫЭЮЯaeiouyAEIOUY";
    return vowels.contains(c);
}

// Letters, digits and combining marks make words; a hyphen or an apostrophe
// between two of them joins one word ("кто-то").
inline bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The end of the word that starts at from.
inline qsizetype wordEnd(QStringView text, qsizetype from)
{
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n) {
        if (isWordChar(text[i])) {
            ++i;
        } else if ((text[i] == u'-' || text[i] == u'\'') && i > from && i + 1 < n && isWordChar(text[i + 1])) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// The text without the phoneme markers, the same string when it has none.
inline QString withoutMarkers(const QString &text)
{
    qsizetype first = 0;
    while (first < text.size() && !isMarker(text[first]))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.first(first);
    for (qsizetype i = first; i < text.size(); ++i)
        if (!isMarker(text[i]))
            out.append(text[i]);
    return out;
}

} // namespace voicemarks
