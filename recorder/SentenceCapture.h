#pragma once
// The part capture of a recording without a window: the book is spoken
// sentence by sentence through the voice object into the part's stream, cut
// by the sentence reader's own step and budget, so that a book recorded here
// has the parts the window's record command gives it.

#include "reader/SentenceCursor.h"

#include <QString>

#include <functional>

class SpVoice;
class WavFileStream;

namespace recorder {

class PartCutter;

class SentenceCapture
{
public:
    // text: the book with line breaks as '\n'; it is held once, with CR LF
    // line breaks, as the window's reader counts them.
    SentenceCapture(SpVoice &voice, const QString &text);

    // Called after every sentence with the share of the book done (0..1).
    void setProgress(std::function<void(double done)> progress) { m_progress = std::move(progress); }

    // The book's headings (its table of contents, positions in the CR LF
    // text): each is a sentence of its own, with a heading's pause.
    void setHeadings(sentences::Headings headings);

    // Ends each part where the cutter says (the one BookRecording is told of).
    void setCutter(PartCutter *cutter) { m_cutter = cutter; }

    // One part, as BookRecording asks for it: true while text is left after
    // the budget was used up.
    bool capture(WavFileStream &stream, qint32 budget);

    // Ends the capture after the sentence being spoken (the recording
    // cannot go on).
    void stop() { m_stopped = true; }
    // Ends the capture at once: the sentence being spoken is cut off.
    void stopNow();
    // Where the next part begins (CR LF positions); set before the first
    // part, the capture begins there rather than at the text's start.
    sentences::Position position() const { return m_at; }
    void setPosition(sentences::Position at) { m_at = at; }
    // True once the whole book was spoken.
    bool finished() const { return m_finished; }

private:
    SpVoice &m_voice;
    QString m_text;
    sentences::Headings m_headings;
    sentences::Position m_at;
    PartCutter *m_cutter = nullptr;
    std::function<void(double)> m_progress;
    bool m_stopped = false;
    bool m_finished = false;
};

} // namespace recorder
