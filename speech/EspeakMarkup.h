#pragma once
// Turns the voice's marks (speech/VoiceMarks.h) into espeak-ng's own input.
// espeak-ng reads no stress mark in text, but it speaks phonemes given as
// [[...]] exactly as it would speak the same phonemes found by itself. So a
// word with a stress mark is looked up as espeak-ng would say it, its stress
// moved to the marked vowel and the vowels re-reduced as Russian speech does
// around the new stress, and the result spoken as phonemes; phoneme codes
// from the dictionary go in as they are.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace espeakmarkup {

// espeak-ng encodes each word of phonemes into a fixed buffer of 200 codes
// and writes past its end for a longer word (from about 350 codes on it
// crashes). A mnemonic character gives at most one code, so a word of this
// many characters always fits.
inline constexpr qsizetype kMaxPhonemeWord = 160;

// True when every space-separated word of the codes fits the engine.
bool fitsEngine(QStringView codes);

// True when the text carries any mark: only then does it differ from plain text.
bool hasMarks(QStringView text);

// A word's phonemes, one token per phoneme ("z", "'o", "b;"...), as the
// engine says the word without marks. Empty when it cannot tell.
using PhonemeLookup = std::function<QStringList(const QString &word)>;

// The phonemes of word (with a stress mark after one of its vowels) with the
// stress on that vowel, cut by spaces into words the engine takes; empty when the word has no marked vowel or the lookup
// gives nothing.
QString stressedPhonemes(QStringView word, const PhonemeLookup &lookup);

// espeak-ng's input for a text with marks: marked words and dictionary codes
// as [[phonemes]], the rest as it was (with any "[[" of its own broken up, so
// that it is read as text).
QString toEspeakInput(const QString &text, const PhonemeLookup &lookup);

// A piece of a text: the voice's own language (language empty), or a
// passage in another between the voice's language marks. endsClause: its
// last character, blanks aside, is a mark of punctuation.
struct Piece
{
    qsizetype from = 0;
    qsizetype to = 0;
    QString language;
    bool endsClause = false;
};

// The text cut at its passages, the marks left out; pieces with nothing to
// say (blanks, punctuation alone) are not among them. The whole text as one
// piece when it has no passage.
QList<Piece> languagePieces(const QString &text);

} // namespace espeakmarkup
