#pragma once
// Where a position lies among the sentences the reader says in a stretch of
// the book (a chapter, or the whole book): the sentence holding it and how
// many there are. It cuts the text as the reader does (headings and scene
// breaks included, a sentence with nothing to say not counted), one step a
// character, so it costs a walk through the stretch and no copy of it.

#include "reader/SentenceCursor.h"

namespace sentences {

struct Count
{
    qint64 index = 0; // 1-based; 0 when the stretch has no sentence
    qint64 total = 0;
};

// The sentences that begin in [from, to) of text (the reader's positions,
// a line break counting two), and which of them holds at: the first one
// that ends after it.
template<typename Text>
Count countSentences(const Text &text, qint32 from, qint32 to, qint32 at, const Headings &headings = {})
{
    Count count;
    qint64 endedBefore = 0;
    const auto add = [&](const Step &step) {
        if (step.spoken.trimmed().isEmpty())
            return;
        ++count.total;
        if (step.start + step.length <= at)
            ++endedBefore;
    };
    to = qMin<qint32>(to, qint32(text.length()));
    Position p{from, from + 1};
    for (; p.scanPos <= to; ++p.scanPos) {
        const Step step = examine(text, p, headings);
        if (step.kind == Step::Kind::End)
            break;
        if (step.kind == Step::Kind::Sentence) {
            add(step);
            p.sentenceStart = p.scanPos;
        }
    }
    if (to >= text.length())
        if (const Step last = tail(text, p); last.kind == Step::Kind::Sentence)
            add(last);
    count.index = qMin(endedBefore + 1, count.total);
    return count;
}

} // namespace sentences
