/*
 * Each worker thread takes a batch from a shared queue, speaks it with its own voice into the
 * batch's memory, marks it done under the mutex and posts an event to the capture's thread.
 * Batches may finish in any order, so the capture asks done() for the one it needs next.
 * PartWriter is a second queue with a single thread, which feeds finished sentences to the part's
 * stream in the order they were handed in. Both classes hold their mutex only to touch shared
 * state, never while speaking or writing.
 */
#include "recorder/SentenceWorkers.h"

#include "base/AppError.h"
#include "speech/AudioOutput.h"
#include "speech/SpVoice.h"
#include "speech/WavFileStream.h"

namespace recorder {

namespace {

// A worker's voice speaks into the batch at hand.
class BatchOutput : public AudioOutput
{
public:
    SpokenBatch *batch = nullptr;
    std::atomic<bool> cut{false};

    bool begin(int sampleRate, QString *error) override
    {
        // The first sentence sets the batch's rate, 0 meaning none yet. After 22050, a sentence at
        // 16000 is refused, since one pcm array can hold only one rate.
        if (batch->sampleRate == 0 || batch->sampleRate == sampleRate) {
            batch->sampleRate = sampleRate;
            return true;
        }
        *error = QStringLiteral("голос сменил частоту с %1 на %2 Гц").arg(batch->sampleRate).arg(sampleRate);
        return false;
    }
    bool write(const qint16 *samples, qsizetype count) override
    {
        batch->pcm.insert(batch->pcm.end(), samples, samples + count);
        return !cut;
    }
    void end(const std::atomic<bool> &) override {}
};

void wake(QObject &context)
{
    // The posted call does nothing itself: its arrival wakes the event loop, and the woken thread
    // must then look for what changed.
    QMetaObject::invokeMethod(&context, [] {}, Qt::QueuedConnection);
}

} // namespace

struct SentenceWorkers::Voice
{
    std::unique_ptr<SpVoice> voice;
    BatchOutput output;
    QString failure;
};

SentenceWorkers::SentenceWorkers(const MakeVoice &makeVoice, int count)
{
    for (int i = 0; i < count; ++i) {
        auto worker = std::make_unique<Voice>();
        worker->voice = makeVoice();
        Voice *w = worker.get();
        // Told on the worker's thread; the batch carries it to the capture.
        worker->voice->setFailureHandler([w](const QString &call, const QString &reason) {
            // Only the first failure is kept, and it is not cleared between batches, so this
            // worker's later batches fail with it too.
            if (w->failure.isEmpty())
                w->failure = QStringLiteral("Голос не смог произнести текст (%1: %2)").arg(call, reason);
        });
        worker->voice->setVolume(100);
        worker->voice->setAudioOutputStream(&worker->output);
        m_voices.push_back(std::move(worker));
    }
    // Threads start only once m_voices is complete; each keeps a pointer to its own heap-held
    // Voice.
    for (auto &voice : m_voices)
        m_threads.emplace_back([this, w = voice.get()] { run(*w); });
}

SentenceWorkers::~SentenceWorkers()
{
    stop();
    for (std::thread &thread : m_threads)
        thread.join();
}

void SentenceWorkers::submit(std::shared_ptr<SpokenBatch> batch)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            // Finished on the spot, with no event posted, as no worker will ever see this batch.
            batch->failure = QStringLiteral("запись остановлена");
            batch->done = true;
            return;
        }
        m_queue.push_back(std::move(batch));
    }
    m_work.notify_one();
}

bool SentenceWorkers::done(const SpokenBatch &batch) const
{
    std::lock_guard lock(m_mutex);
    return batch.done;
}

void SentenceWorkers::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        m_stopped = true;
        for (const auto &batch : m_queue) {
            batch->failure = QStringLiteral("запись остановлена");
            batch->done = true;
        }
        m_queue.clear();
    }
    m_work.notify_all();
    for (auto &voice : m_voices) {
        // Set before the purge, so that a voice still delivering samples has its next write
        // refused.
        voice->output.cut = true;
        voice->voice->Purge();
    }
}

void SentenceWorkers::run(Voice &worker)
{
    for (;;) {
        std::shared_ptr<SpokenBatch> batch;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_stopped || !m_queue.empty(); });
            if (m_stopped)
                return;
            batch = m_queue.front();
            m_queue.pop_front();
        }
        // From here until done is set, the batch belongs to this worker alone, so pcm and ends are
        // filled without the lock.
        worker.output.batch = batch.get();
        QString failure;
        try {
            for (const sentences::Step &step : batch->steps) {
                if (!step.spoken.isEmpty()) {
                    worker.voice->Speak(step.spoken, SVSFlagsAsync);
                    worker.voice->WaitUntilDone(-1);
                }
                if (!worker.failure.isEmpty() || worker.output.cut) {
                    failure = worker.failure.isEmpty() ? QStringLiteral("запись остановлена") : worker.failure;
                    break;
                }
                // A step with nothing to speak still gets an end: steps of 1000, 0 and 500 samples
                // give 1000, 1000, 1500. A step cut short gets none, though its samples stay in
                // pcm.
                batch->ends.push_back(qint64(batch->pcm.size()));
            }
        } catch (const AppError &error) {
            failure = error.message();
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        }
        {
            // Setting done under the lock also makes the samples visible to whoever then sees it
            // through done().
            std::lock_guard lock(m_mutex);
            batch->failure = failure;
            batch->done = true;
        }
        worker.output.batch = nullptr;
        wake(m_wake);
    }
}

// m_thread is declared last, so everything run() uses is built before the thread starts.
PartWriter::PartWriter() : m_thread([this] { run(); }) {}

PartWriter::~PartWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_items.clear();
    }
    m_work.notify_all();
    m_thread.join();
}

void PartWriter::write(std::shared_ptr<SpokenBatch> batch, qint64 from, qint64 to)
{
    {
        std::lock_guard lock(m_mutex);
        // from and to count samples, the total counts bytes: samples 100 to 600 add 1000.
        m_queued += 2 * (to - from);
        m_items.push_back({std::move(batch), from, to});
    }
    m_work.notify_one();
}

qint64 PartWriter::queued() const
{
    std::lock_guard lock(m_mutex);
    return m_queued;
}

void PartWriter::dropQueued()
{
    std::lock_guard lock(m_mutex);
    // The item being written has already left m_items, so its bytes stay counted until run()
    // subtracts them.
    for (const Item &item : m_items)
        m_queued -= 2 * (item.to - item.from);
    m_items.clear();
}

QString PartWriter::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

void PartWriter::run()
{
    for (;;) {
        Item item;
        WavFileStream *stream;
        {
            std::unique_lock lock(m_mutex);
            m_work.wait(lock, [this] { return m_quit || !m_items.empty(); });
            if (m_quit)
                return;
            item = m_items.front();
            m_items.pop_front();
            stream = m_stream;
        }
        // A stream whose write failed takes nothing more, and says why;
        // the recording sees it.
        QString error;
        if (item.to > item.from) {
            if (stream->begin(item.batch->sampleRate, &error))
                stream->write(item.batch->pcm.data() + item.from, item.to - item.from);
        }
        // An empty sentence is marked as well, which keeps the marks one to one with the items.
        stream->markSentenceEnd();
        {
            std::lock_guard lock(m_mutex);
            m_queued -= 2 * (item.to - item.from);
            if (!error.isEmpty() && m_failure.isEmpty())
                m_failure = error;
        }
        wake(m_wake);
    }
}

} // namespace recorder
