#pragma once
// The part capture of a recording without a window: the book is spoken
// sentence by sentence through the voice object into the part's stream, cut
// by the sentence reader's own step and budget, so that a book recorded here
// has the parts the window's record command gives it.
//
// A voice whose engine speaks on several threads at once is spread over the
// cores: voices made alike speak the sentences ahead in batches, and their
// speech is taken in the book's order (SentenceWorkers), so the part's
// samples are the ones the voice alone would give. Other voices (espeak-ng
// keeps one global state) speak sentence by sentence on the voice given.
// Either way the stream is told where each sentence ends.

#include "reader/SentenceCursor.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>

class SpVoice;
class WavFileStream;

namespace recorder {

class PartCutter;
class PartWriter;
class SentenceWorkers;
struct SpokenBatch;

class SentenceCapture
{
public:
    // text: the book with line breaks as '\n'; it is held once, with CR LF
    // line breaks, as the window's reader counts them.
    SentenceCapture(SpVoice &voice, const QString &text);
    ~SentenceCapture();

    // Makes a voice set as the one given (voice, rate, dictionary, front
    // end). With it, and a voice that may speak on several threads, the
    // sentences are spoken on `workers` threads (0: one per core).
    using MakeVoice = std::function<std::unique_ptr<SpVoice>()>;
    void setWorkerVoices(MakeVoice makeVoice, int workers = 0);
    // The threads that speak: 1 when the given voice speaks alone.
    int speakingThreads() const;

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
    // Asked before each sentence when several voices speak: their sentences
    // are often ready long before they go into the part, and a Stop must
    // not wait for the part's end to be seen.
    void setStopRequested(std::function<bool()> query) { m_stopRequested = std::move(query); }
    // Ends the capture at once: the sentence being spoken is cut off.
    void stopNow();
    // Where the next part begins (CR LF positions); set before the first
    // part, the capture begins there rather than at the text's start.
    sentences::Position position() const { return m_at; }
    void setPosition(sentences::Position at) { m_at = at; }
    // True once the whole book was spoken.
    bool finished() const { return m_finished; }

private:
    bool captureAlone(WavFileStream &stream, qint32 budget);
    bool captureOnWorkers(WavFileStream &stream, qint32 budget);
    void readAhead();
    void tellProgress(qint32 at);

    SpVoice &m_voice;
    QString m_text;
    sentences::Headings m_headings;
    sentences::Position m_at;
    PartCutter *m_cutter = nullptr;
    std::function<void(double)> m_progress;
    std::function<bool()> m_stopRequested;
    bool m_stopped = false;
    bool m_finished = false;

    MakeVoice m_makeVoice;
    int m_workerCount = 0;
    std::unique_ptr<SentenceWorkers> m_workers;
    std::unique_ptr<PartWriter> m_writer;
    std::deque<std::shared_ptr<SpokenBatch>> m_batches; // spoken or being spoken, in order
    size_t m_nextStep = 0;     // in the front batch: the first sentence not yet in a part
    sentences::Position m_ahead; // where the batches' sentences end
    bool m_aheadDone = false;
};

} // namespace recorder
