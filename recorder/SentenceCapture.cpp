#include "recorder/SentenceCapture.h"

#include "base/AppError.h"
#include "recorder/PartCutter.h"
#include "recorder/SentenceWorkers.h"
#include "speech/SpVoice.h"
#include "reader/VoiceWait.h"
#include "speech/WavFileStream.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>

namespace recorder {

namespace {

// Spoken characters in a batch: about half a minute of speech, small enough
// that the first part starts soon and a few batches ahead cost little memory.
constexpr qint64 kBatchChars = 500;
// Speech handed to the part's writer and not yet in its stream.
constexpr qint64 kWriterAheadBytes = 4 * 1024 * 1024;

// Waits with the event loop running: the encoders are fed from it.
template<typename Ready>
void waitUntil(Ready ready)
{
    while (!ready())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

SentenceCapture::SentenceCapture(SpVoice &voice, const QString &text) : m_voice(voice)
{
    m_text = text;
    m_text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

SentenceCapture::~SentenceCapture() = default;

void SentenceCapture::setHeadings(sentences::Headings headings)
{
    std::stable_sort(headings.begin(), headings.end(),
                     [](const ContentsEntry &a, const ContentsEntry &b) { return a.position < b.position; });
    m_headings = std::move(headings);
}

void SentenceCapture::setWorkerVoices(MakeVoice makeVoice, int workers)
{
    m_makeVoice = std::move(makeVoice);
    m_workerCount = workers > 0 ? workers : qMax(1, QThread::idealThreadCount());
}

int SentenceCapture::speakingThreads() const
{
    return m_makeVoice && m_voice.Voice().capabilities.concurrent ? m_workerCount : 1;
}

void SentenceCapture::stopNow()
{
    m_stopped = true;
    m_voice.Purge();
    if (m_workers)
        m_workers->stop();
}

bool SentenceCapture::capture(WavFileStream &stream, qint32 budget)
{
    return m_makeVoice && m_voice.Voice().capabilities.concurrent ? captureOnWorkers(stream, budget)
                                                                  : captureAlone(stream, budget);
}

void SentenceCapture::tellProgress(qint32 at)
{
    if (m_progress)
        m_progress(m_text.isEmpty() ? 1.0 : double(at) / double(m_text.size()));
}

bool SentenceCapture::captureAlone(WavFileStream &stream, qint32 budget)
{
    m_voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    m_voice.setAudioOutputStream(&stream);
    m_voice.setVolume(100);

    struct Walker : sentences::PlainWalker
    {
        SentenceCapture &capture;
        WavFileStream &stream;
        const QString &text() const { return capture.m_text; }
        const sentences::Headings &headings() const { return capture.m_headings; }
        bool breakBefore(const sentences::Step &step)
        {
            return capture.m_cutter && capture.m_cutter->breakBefore(step, stream.dataBytes() / 2);
        }
        bool stopped() const { return capture.m_stopped; }
        void sentence(const sentences::Step &step)
        {
            // The encoder is fed from the event loop while the voice speaks.
            if (!step.spoken.isEmpty())
                sentences::speakToEnd(capture.m_voice, step.spoken);
            stream.markSentenceEnd();
            capture.tellProgress(at.scanPos);
        }
    } walker{{m_at}, *this, stream};
    const sentences::Ended ended = sentences::walk(walker, budget);
    m_at = walker.at;
    m_finished = ended == sentences::Ended::Text;
    return ended == sentences::Ended::Budget;
}

// The next batches of sentences, as the reader's walk finds them, to the
// workers: a few ahead of the one going into the part.
void SentenceCapture::readAhead()
{
    while (!m_aheadDone && m_batches.size() < size_t(2 * m_workers->count())) {
        auto batch = std::make_shared<SpokenBatch>();
        struct Ahead : sentences::PlainWalker
        {
            SentenceCapture &capture;
            SpokenBatch &batch;
            qint64 chars = 0;
            bool spoke = false;
            const QString &text() const { return capture.m_text; }
            const sentences::Headings &headings() const { return capture.m_headings; }
            bool stopped() const { return chars >= kBatchChars; }
            void sentence(const sentences::Step &step)
            {
                chars += step.spoken.size();
                batch.steps.push_back(step);
                spoke = true;
            }
            // The first move after a sentence is past it: where the voice
            // alone would stand once it was said (kept for a resume).
            void setPosition(sentences::Position p)
            {
                at = p;
                if (spoke)
                    batch.after.push_back(p.scanPos == p.sentenceStart ? sentences::Position{p.scanPos, p.scanPos + 1} : p);
                spoke = false;
            }
        } walker{{m_ahead}, *this, *batch};
        const sentences::Ended ended = sentences::walk(walker, 0);
        m_ahead = walker.at;
        if (ended == sentences::Ended::Stopped)
            m_ahead = {m_ahead.sentenceStart, m_ahead.scanPos + 1}; // as the walk goes on after a sentence
        else
            m_aheadDone = true;
        if (batch->steps.empty())
            continue;
        m_batches.push_back(batch);
        m_workers->submit(std::move(batch));
    }
}

bool SentenceCapture::captureOnWorkers(WavFileStream &stream, qint32 budget)
{
    if (!m_workers) {
        m_workers = std::make_unique<SentenceWorkers>(m_makeVoice, m_workerCount);
        m_writer = std::make_unique<PartWriter>();
        m_ahead = m_at; // a resumed recording starts inside the book
    }
    m_writer->setStream(&stream);
    // The part's stream is closed after this returns: whatever is queued
    // for it is written first (dropped after Stop).
    auto settle = [&] {
        if (m_stopped)
            m_writer->dropQueued();
        waitUntil([&] { return m_writer->queued() == 0; });
        if (m_stopped)
            return;
        if (const QString failure = m_writer->failure(); !failure.isEmpty())
            throw AppError(QStringLiteral("Голос не смог произнести текст (%1)").arg(failure));
    };
    sentences::Budget left(budget);
    qint64 samples = 0;
    for (;;) {
        if (m_stopped) {
            settle();
            return false;
        }
        readAhead();
        if (m_batches.empty()) {
            settle();
            m_finished = true;
            return false;
        }
        const std::shared_ptr<SpokenBatch> batch = m_batches.front();
        if (!m_workers->done(*batch)) {
            waitUntil([&] { return m_stopped || m_workers->done(*batch); });
            continue;
        }
        if (!batch->failure.isEmpty() && !m_stopped) {
            // The speech before the failed batch stays in the part.
            settle();
            throw AppError(batch->failure);
        }
        for (; m_nextStep < batch->steps.size() && !m_stopped; ++m_nextStep) {
            // The window and the encoders' queue stay live, sentence by sentence.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (m_stopRequested && m_stopRequested()) {
                m_stopped = true;
                m_workers->stop();
                break;
            }
            const sentences::Step &step = batch->steps[m_nextStep];
            if (m_cutter && m_cutter->breakBefore(step, samples)) {
                settle();
                return true;
            }
            const qint64 from = m_nextStep ? batch->ends[m_nextStep - 1] : 0;
            const qint64 to = batch->ends[m_nextStep];
            m_writer->write(batch, from, to);
            samples += to - from;
            m_at = batch->after[m_nextStep];
            tellProgress(step.start + step.length);
            if (left.spend()) {
                ++m_nextStep;
                settle();
                return true;
            }
        }
        if (m_nextStep == batch->steps.size()) {
            m_batches.pop_front();
            m_nextStep = 0;
        }
        // The writer keeps about a batch in hand, not the book.
        waitUntil([&] { return m_stopped || m_writer->queued() <= kWriterAheadBytes; });
    }
}

} // namespace recorder
