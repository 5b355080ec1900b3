#pragma once
// Sentences spoken ahead on every core. A voice whose engine lets several
// threads speak at once (each sentence's samples the same as one thread
// alone gives) gets one voice object per worker; the capture hands them
// batches of whole sentences in the book's order and takes their speech back
// in that order, so the samples a recording gets are those of one voice
// reading the book. A batch is spoken into memory (about half a minute of
// speech), and only a few are ahead at a time.
//
// The speech then goes into the part's stream on a thread of its own
// (PartWriter): a stream's pipe makes its writer wait for the encoder, whose
// jobs run on the thread that captures.

#include "reader/SentenceCursor.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class SpVoice;
class WavFileStream;

namespace recorder {

struct SpokenBatch
{
    std::vector<sentences::Step> steps;
    std::vector<sentences::Position> after; // where the reader stands after each sentence
    std::vector<qint64> ends; // samples in pcm after each sentence, as spoken
    std::vector<qint16> pcm;
    int sampleRate = 0;
    QString failure;          // why the batch was not spoken whole
    bool done = false;        // guarded by the workers' mutex
};

class SentenceWorkers
{
public:
    using MakeVoice = std::function<std::unique_ptr<SpVoice>()>;

    // The voices are made here, on the caller's thread, and used by the
    // workers only. The capture's thread is woken (a posted event) whenever
    // a batch is done.
    SentenceWorkers(const MakeVoice &makeVoice, int count);
    ~SentenceWorkers();
    SentenceWorkers(const SentenceWorkers &) = delete;
    SentenceWorkers &operator=(const SentenceWorkers &) = delete;

    int count() const { return int(m_voices.size()); }
    void submit(std::shared_ptr<SpokenBatch> batch);
    bool done(const SpokenBatch &batch) const;
    // Cuts off every voice and drops the batches not begun: each batch is
    // then done, with a failure saying it was stopped.
    void stop();

private:
    struct Voice;
    void run(Voice &voice);

    QObject m_wake; // lives on the capture's thread
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::shared_ptr<SpokenBatch>> m_queue;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::vector<std::thread> m_threads;
    bool m_stopped = false;
};

// Writes sentences' speech into a part's stream, in order, marking each
// sentence's end, on a thread of its own.
class PartWriter
{
public:
    PartWriter();
    ~PartWriter();
    PartWriter(const PartWriter &) = delete;
    PartWriter &operator=(const PartWriter &) = delete;

    // The stream of the part now captured; only while nothing is queued.
    void setStream(WavFileStream *stream) { m_stream = stream; }
    // One sentence: pcm[from, to) of the batch.
    void write(std::shared_ptr<SpokenBatch> batch, qint64 from, qint64 to);
    // Bytes queued and not yet written.
    qint64 queued() const;
    // Drops what is queued; a write under way goes on.
    void dropQueued();
    // Why the stream refused speech; empty while it takes it.
    QString failure() const;

private:
    struct Item
    {
        std::shared_ptr<SpokenBatch> batch;
        qint64 from = 0;
        qint64 to = 0;
    };
    void run();

    QObject m_wake;
    WavFileStream *m_stream = nullptr;
    mutable std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<Item> m_items;
    qint64 m_queued = 0;
    QString m_failure;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace recorder
