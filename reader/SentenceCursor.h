#pragma once
// One step of the sentence reader through a book text, without a window.
// Positions are the program's: a line break counts as the two characters
// CR LF, scanPos is 1-based and names the character to look at next,
// sentenceStart is the 0-based offset of the current sentence's first
// character. The text is any object with length(), at(position) and
// mid(start, count) in those positions (BookText for the window); a step
// reads one character, and a sentence's own characters once, so a walk
// through the book stays linear in its length. walk() is the loop around
// the step.

#include "reader/Sentences.h"
#include "speech/SpeechFrontEnd.h"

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
    // A full stop after an abbreviation or an initial («т. е.», «А. С.
    // Пушкин») goes on with its sentence.
    const QChar c = text.at(at.scanPos - 1);
    if (!isDelimiter(c)
        || (c == u'.' && at.scanPos >= 2 && text.at(at.scanPos - 2).isLetter()
            && frontend::stopInsideSentence(text.mid(qMax(0, at.scanPos - 10), qMin(9, at.scanPos - 1)),
                                            text.mid(at.scanPos, 40)))) {
        Step plain;
        plain.kind = Step::Kind::Character;
        return plain;
    }
    const qint32 start = qBound(0, at.sentenceStart, at.scanPos);
    const qint32 length = at.scanPos - start;
    return {Step::Kind::Sentence, start, length, spokenText(text.mid(start, length))};
}

// What is left after the last delimiter, when it holds more than blanks:
// the book's last sentence (an ellipsis character, a date, a signature). It
// is a sentence like any other, only without a delimiter of its own.
template<typename Text>
Step tail(const Text &text, const Position &at)
{
    const qint32 length = qint32(text.length());
    if (at.scanPos <= length || at.sentenceStart < 0 || at.sentenceStart >= length)
        return {};
    const QString rest = text.mid(at.sentenceStart, length - at.sentenceStart);
    if (rest.trimmed().isEmpty())
        return {};
    return {Step::Kind::Sentence, at.sentenceStart, length - at.sentenceStart, spokenText(rest)};
}

// The next sentence the voice will say after one that ends just before
// `end`, as walk() would find it, looking at no more than `limit` characters:
// what a reader hands its voice ahead. Kind End when there is none in reach.
template<typename Text>
Step peekNext(const Text &text, qint32 end, qint32 limit)
{
    Position at{end, end + 1};
    for (qint32 looked = 0; looked < limit; ++looked, ++at.scanPos) {
        const Step step = examine(text, at);
        if (step.kind == Step::Kind::End)
            return tail(text, at);
        if (step.kind != Step::Kind::Sentence)
            continue;
        if (!step.spoken.isEmpty())
            return step;
        at.sentenceStart = at.scanPos;
    }
    return {};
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

// How a run of the reader ended.
enum class Ended {
    Text,   // the text is used up
    Budget, // the budget is used up: the next run starts on the same delimiter
    Stopped,
};

// The reader's loop, the one every reader of the program runs: from the
// walker's position, one step per character, every sentence handed to the
// walker, until the text ends, the budget is used up or the walker stops.
// A Walker has:
// At the end of the text what follows the last delimiter is its last
// sentence (see tail()).
//   text()              the text as it is now (it may change between steps)
//   position(), setPosition(Position)
//   look()              before each step; the window handles its events here
//   sentence(Step)      a sentence ended: mark it, speak it, wait for it
//   stopped()           looked at after each character
//   held()              the position was set from outside since look():
//                       the loop neither ends that sentence nor moves on
//   breakBefore(Step)   optional: true ends the run before that sentence
// A walker may end its run before a sentence (a recorded part is long
// enough): the position stays, and the next run begins with that sentence.
template<typename Walker>
bool endsRunBefore(Walker &w, const Step &step)
{
    if constexpr (requires { w.breakBefore(step); })
        return w.breakBefore(step);
    else
        return false;
}

template<typename Walker>
Ended endOfText(Walker &w)
{
    const Step last = tail(w.text(), w.position());
    if (last.kind == Step::Kind::Sentence) {
        if (endsRunBefore(w, last))
            return Ended::Budget;
        w.sentence(last);
        if (!w.held())
            w.setPosition({last.start + last.length, last.start + last.length + 1});
    }
    return Ended::Text;
}

template<typename Walker>
Ended walk(Walker &w, qint32 budget)
{
    Budget left(budget);
    for (;;) {
        if (w.position().scanPos > w.text().length())
            return endOfText(w);
        w.look();
        const Step step = examine(w.text(), w.position());
        if (step.kind == Step::Kind::End)
            return endOfText(w);
        if (step.kind == Step::Kind::Sentence) {
            if (endsRunBefore(w, step))
                return Ended::Budget;
            w.sentence(step);
            if (!w.held())
                w.setPosition({w.position().scanPos, w.position().scanPos});
            // The delimiter that used the budget up is looked at again by
            // the next run, as an empty sentence.
            if (left.spend())
                return Ended::Budget;
        }
        if (w.stopped())
            return Ended::Stopped;
        if (!w.held())
            w.setPosition({w.position().sentenceStart, w.position().scanPos + 1});
    }
}

// A walker that nothing interrupts: derive and add text() and sentence().
struct PlainWalker
{
    Position at;
    Position position() const { return at; }
    void setPosition(Position p) { at = p; }
    void look() {}
    bool stopped() const { return false; }
    bool held() const { return false; }
};

} // namespace sentences
