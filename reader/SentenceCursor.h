#pragma once
// One step of the sentence reader through a book text, without a window.
// Positions are the program's: a line break counts as the two characters
// CR LF, scanPos is 1-based and names the character to look at next,
// sentenceStart is the 0-based offset of the current sentence's first
// character. The text is any object with length(), at(position) and
// mid(start, count) in those positions (BookText for the window); a step
// reads one character, and a sentence's own characters once, so a walk
// through the book stays linear in its length.

#include "reader/Sentences.h"

#include <QString>
#include <QtGlobal>

namespace sentences {

struct Position
{
    qint32 sentenceStart = 0;
    qint32 scanPos = 1;
};

struct Step
{
    enum class Kind {
        End,       // scanPos lies outside the text: the run ends
        Character, // no delimiter: look at the next character
        Sentence,  // a delimiter at scanPos ends a sentence
    };
    Kind kind = Kind::End;
    qint32 start = 0;  // the sentence's first character
    qint32 length = 0; // up to and including its delimiter; 0 when it is empty
    QString spoken;    // what the voice gets; empty: nothing is said
};

template<typename Text>
Step examine(const Text &text, const Position &at)
{
    // The text may have changed since the last step: never read outside it.
    if (at.scanPos < 1 || at.scanPos > text.length())
        return {};
    if (!isDelimiter(text.at(at.scanPos - 1))) {
        Step plain;
        plain.kind = Step::Kind::Character;
        return plain;
    }
    const qint32 start = qBound(0, at.sentenceStart, at.scanPos);
    const qint32 length = at.scanPos - start;
    return {Step::Kind::Sentence, start, length, spokenText(text.mid(start, length))};
}

// The sentence budget of one run: 0 or less is no limit.
class Budget
{
public:
    explicit Budget(qint32 limit) : m_limit(limit) {}
    // Counts a sentence; true once the run has ended one more than the
    // limit, the first of the next part.
    bool spend() { return ++m_count > m_limit && m_limit > 0; }

private:
    qint32 m_limit;
    qint32 m_count = 0;
};

} // namespace sentences
