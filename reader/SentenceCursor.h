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
#include "text/DocumentInfo.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>

namespace sentences {

// The book's headings, its table of contents in the reader's positions, in
// order. A heading is a sentence of its own: the line break before it ends
// the sentence before (a chapter that ends without a full stop does not give
// its last line to the next one), the end of its line ends it, and it is
// followed by the pause a blank line gives. A scene break («* * *», «***»,
// «———») is that pause and nothing is said of it.
using Headings = QList<ContentsEntry>;

namespace detail {

// What a voice makes of a blank line: the pause of a paragraph's end
// (espeak-ng's is about half a second, against a third after a full stop).
inline const QString &headingPause()
{
    static const QString pause = QStringLiteral("\r\n\r\n");
    return pause;
}

// A line of headings no longer than this; a longer one a table points into
// is the chapter's first paragraph.
constexpr qint64 kMaxHeadingLine = 200;

inline bool isBreakMark(QChar c)
{
    switch (c.unicode()) {
    case u'*': case u'\u2042': case u'\u2014': case u'\u2013': case u'-': case u'_': case u'~': case u'\u00B7':
    case u'\u2022': case u'#': case u'=':
        return true;
    default:
        return false;
    }
}

inline bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\r';
}

// Whether the line that starts at lineStart is a scene break: three or more
// marks and blanks only, or «⁂» alone.
template<typename Text>
bool isSceneBreak(const Text &text, qint64 lineStart)
{
    int marks = 0;
    bool asterism = false;
    for (qint64 i = lineStart; i < text.length() && text.at(i) != u'\n'; ++i) {
        const QChar c = text.at(i);
        if (i - lineStart > 40 || !(isBreakMark(c) || isBlank(c)))
            return false;
        if (isBreakMark(c)) {
            ++marks;
            asterism = c == u'\u2042';
        }
    }
    return marks >= 3 || (marks == 1 && asterism);
}

// The same for the line that ends at the line break at index i, looked at
// from its end: most lines end in a letter and are told at once.
template<typename Text>
bool sceneBreakEndsAt(const Text &text, qint64 i)
{
    qint64 at = i;
    while (at > 0 && i - at <= 41 && text.at(at - 1) != u'\n') {
        const QChar c = text.at(at - 1);
        if (!isBreakMark(c) && !isBlank(c))
            return false;
        --at;
    }
    return i - at <= 41 && isSceneBreak(text, at);
}

// The heading whose line holds index i, or -1.
template<typename Text>
qint64 headingLineOf(const Text &text, const Headings &headings, qint64 i)
{
    if (headings.isEmpty())
        return -1;
    const auto after = std::upper_bound(headings.cbegin(), headings.cend(), i,
                                        [](qint64 p, const ContentsEntry &e) { return p < e.position; });
    if (after == headings.cbegin())
        return -1;
    const qint64 start = std::prev(after)->position;
    if (i - start > kMaxHeadingLine || start < 0)
        return -1;
    for (qint64 at = start; at < i; ++at)
        if (text.at(at) == u'\n')
            return -1;
    return start;
}

inline bool isHeadingStart(const Headings &headings, qint64 position)
{
    const auto it = std::lower_bound(headings.cbegin(), headings.cend(), position,
                                     [](const ContentsEntry &e, qint64 p) { return e.position < p; });
    return it != headings.cend() && it->position == position;
}

// A line break that ends a sentence: the one before a heading or a scene
// break, and the one that ends either.
template<typename Text>
bool breakEndsSentence(const Text &text, const Headings &headings, qint64 i)
{
    if (isHeadingStart(headings, i + 1) || isSceneBreak(text, i + 1))
        return true;
    return headingLineOf(text, headings, i) >= 0 || sceneBreakEndsAt(text, i);
}

// Whether a sentence that ends at index `end` is followed by a heading's
// pause: it ends a heading's line, or a scene break comes next.
template<typename Text>
bool pauseAfter(const Text &text, const Headings &headings, qint64 end)
{
    const qint64 length = text.length();
    // The rest of the line, and the next line that holds anything.
    qint64 at = end + 1;
    bool lineEnded = text.at(end) == u'\n';
    const qint64 limit = end + 200;
    while (at < length && at < limit) {
        const QChar c = text.at(at);
        if (c == u'\n')
            lineEnded = true;
        else if (!c.isSpace())
            break;
        ++at;
    }
    if (!lineEnded)
        return false;
    if (headingLineOf(text, headings, end) >= 0)
        return true;
    if (at >= length || at >= limit)
        return false;
    qint64 lineStart = at;
    while (lineStart > 0 && text.at(lineStart - 1) != u'\n')
        --lineStart;
    return isSceneBreak(text, lineStart);
}

} // namespace detail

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
Step examine(const Text &text, const Position &at, const Headings &headings = {})
{
    // The text may have changed since the last step: never read outside it.
    if (at.scanPos < 1 || at.scanPos > text.length())
        return {};
    Step plain;
    plain.kind = Step::Kind::Character;
    const QChar c = text.at(at.scanPos - 1);
    const qint32 start = qBound(0, at.sentenceStart, at.scanPos);
    const qint32 length = at.scanPos - start;
    if (c == u'\n') {
        // Blanks alone before a heading go with it; a line break looked at
        // again by the next run is the empty sentence a delimiter gives.
        if (!detail::breakEndsSentence(text, headings, at.scanPos - 1))
            return plain;
        const QString sentence = text.mid(start, length);
        if (length > 0 && sentence.trimmed().isEmpty())
            return plain;
        QString spoken = spokenText(sentence);
        if (detail::sceneBreakEndsAt(text, at.scanPos - 1))
            spoken.clear();
        else if (length > 0 && detail::pauseAfter(text, headings, at.scanPos - 1))
            spoken = spoken.trimmed().isEmpty() ? QString() : spoken.trimmed() + detail::headingPause();
        return {Step::Kind::Sentence, start, length, spoken};
    }
    // A full stop after an abbreviation or an initial («т. е.», «А. С.
    // Пушкин») goes on with its sentence.
    if (!isDelimiter(c)
        || (c == u'.' && at.scanPos >= 2 && text.at(at.scanPos - 2).isLetter()
            && frontend::stopInsideSentence(text.mid(qMax(0, at.scanPos - 13), qMin(12, at.scanPos - 1)),
                                            text.mid(at.scanPos, 40))))
        return plain;
    QString spoken = spokenText(text.mid(start, length));
    if (length > 0 && !spoken.trimmed().isEmpty() && detail::pauseAfter(text, headings, at.scanPos - 1))
        spoken = spoken.trimmed() + detail::headingPause();
    return {Step::Kind::Sentence, start, length, spoken};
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
Step peekNext(const Text &text, qint32 end, qint32 limit, const Headings &headings = {})
{
    Position at{end, end + 1};
    for (qint32 looked = 0; looked < limit; ++looked, ++at.scanPos) {
        const Step step = examine(text, at, headings);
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
//   headings()          optional: the book's Headings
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
const Headings &headingsOf(const Walker &w)
{
    if constexpr (requires { w.headings(); }) {
        return w.headings();
    } else {
        static const Headings none;
        return none;
    }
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
        const Step step = examine(w.text(), w.position(), headingsOf(w));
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
