/*
 * Speaks queued texts on a worker thread while a second thread may already be making the sound of
 * the next one. Speak turns a text and the settings of the moment into a job, and that job claims
 * the sound Prepare began if text, marks, voice and rate all agree. The worker then plays the
 * claimed buffer as it grows, or has the engine synthesise straight into the output. One mutex
 * covers the queue, the counts and the buffers; an atomic flag stops sound already under way.
 */
#include "speech/SpVoice.h"

#include "base/AppError.h"
#include "speech/LatinPassages.h"
#include "speech/SpeechFrontEnd.h"
#include "speech/VoiceMarks.h"

#include <QObject>

#include <chrono>
#include <vector>

// Shared by the preparing thread, m_prepared and the job that claims it. cancel is atomic because
// the preparing thread's sink reads it without the mutex.
struct SpVoice::Prepared
{
    QString text;
    // Prepare leaves this false, so a Speak with SVSFVoiceMarks never matches a text made ahead.
    bool marked = false;
    VoiceToken voice;
    int rate = 0;
    // Filled by the preparing thread under the voice's mutex.
    std::vector<qint16> pcm;
    std::vector<SpeechEvent> events;
    bool done = false;
    bool failed = false;
    QString error;
    std::atomic<bool> cancel{false};
};

namespace {

// A voice that does not tell its rate is taken at the most common one.
int rateOf(const VoiceToken &voice)
{
    return voice.sampleRate > 0 ? voice.sampleRate : 22050;
}

} // namespace

SpVoice::SpVoice(std::shared_ptr<SpeechEngine> engine, AudioOutput *soundOutput,
                 std::shared_ptr<VoiceDictionary> dictionary)
    : m_engine(std::move(engine)), m_dictionary(std::move(dictionary)), m_soundOutput(soundOutput),
      m_output(soundOutput)
{
    m_worker = std::thread([this] { run(); });
    m_preparer = std::thread([this] { prepareLoop(); });
}

SpVoice::~SpVoice()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex, so that a thread between testing its condition and going to sleep
        // cannot miss the wake-up below.
        m_quit = true;
        m_queue.clear();
        dropPreparedLocked();
        for (const auto &p : m_prepareQueue)
            p->cancel = true;
    }
    // The worker lowers m_cancel only when it takes a job, and with m_quit set it takes none, so
    // the flag stays up.
    m_cancel = true;
    m_wake.notify_all();
    m_prepareWake.notify_all();
    m_preparedGrew.notify_all();
    // The joins come after the lock is released, as both loops need the mutex to see m_quit and
    // leave.
    m_worker.join();
    m_preparer.join();
}

int SpVoice::sampleRate() const
{
    std::lock_guard lock(m_mutex);
    return rateOf(m_voice);
}

void SpVoice::dropPreparedLocked()
{
    // Only the text no Speak has claimed; a claimed one ends with its job.
    if (m_prepared)
        m_prepared->cancel = true;
    m_prepared.reset();
}

void SpVoice::Prepare(const QString &text)
{
    {
        std::lock_guard lock(m_mutex);
        dropPreparedLocked();
        if (text.isEmpty())
            return;
        auto p = std::make_shared<Prepared>();
        p->text = text;
        p->voice = m_voice;
        p->rate = m_rate;
        m_prepareQueue.push_back(p);
        m_prepared = p;
    }
    m_prepareWake.notify_all();
}

void SpVoice::prepareLoop()
{
    for (;;) {
        std::shared_ptr<Prepared> p;
        {
            std::unique_lock lock(m_mutex);
            m_prepareWake.wait(lock, [this] { return m_quit || !m_prepareQueue.empty(); });
            if (m_quit)
                return;
            p = m_prepareQueue.front();
            m_prepareQueue.pop_front();
            if (p->cancel) {
                p->done = true;
                continue;
            }
        }
        // The mutex is held only while a block is appended, so playPrepared can read between
        // blocks. Returning false asks the engine to stop.
        const auto sink = [this, &p](const qint16 *samples, qsizetype count) {
            if (p->cancel)
                return false;
            {
                std::lock_guard lock(m_mutex);
                p->pcm.insert(p->pcm.end(), samples, samples + count);
            }
            m_preparedGrew.notify_all();
            return true;
        };
        const auto events = [this, &p](const SpeechEvent &event) {
            std::lock_guard lock(m_mutex);
            p->events.push_back(event);
            return !p->cancel;
        };
        QString error;
        const bool ok = m_engine->synthesize(engineText(p->text, p->marked, p->voice), p->voice, p->rate, sink,
                                             events, &error);
        {
            std::lock_guard lock(m_mutex);
            p->done = true;
            p->failed = !ok;
            p->error = error;
        }
        m_preparedGrew.notify_all();
    }
}

// Takes the text out of m_prepared whether it fits or not. A misfit is cancelled and null
// returned, and speakJob then calls the engine itself.
std::shared_ptr<SpVoice::Prepared> SpVoice::takePreparedLocked(const Job &job)
{
    std::shared_ptr<Prepared> p;
    p.swap(m_prepared);
    if (p && p->text == job.text && p->marked == job.marked && p->voice == job.voice && p->rate == job.rate
        && !p->cancel)
        return p;
    if (p)
        p->cancel = true;
    return nullptr;
}

bool SpVoice::playPrepared(Prepared &p, const SpeechEngine::PcmSink &sink, QString *error)
{
    size_t played = 0;
    size_t told = 0;
    std::vector<qint16> chunk;
    std::vector<SpeechEvent> events;
    for (;;) {
        bool finished;
        {
            std::unique_lock lock(m_mutex);
            // The wait ends after 20 ms even without new samples; that round has an empty chunk
            // but still passes on events that have come meanwhile.
            m_preparedGrew.wait_for(lock, std::chrono::milliseconds(20),
                                    [&] { return p.pcm.size() > played || p.done || m_cancel || m_quit; });
            if (m_cancel || m_quit) {
                p.cancel = true;
                return true;
            }
            // Copies what is new and releases the mutex before calling the sink, so a slow output
            // does not hold up the preparing thread. With 4000 samples made and 1500 played, the
            // chunk is the last 2500.
            chunk.assign(p.pcm.begin() + qsizetype(played), p.pcm.end());
            events.assign(p.events.begin() + qsizetype(told), p.events.end());
            told = p.events.size();
            finished = p.done && played + chunk.size() == p.pcm.size();
            if (finished && p.failed) {
                *error = p.error;
                return false;
            }
        }
        for (const SpeechEvent &event : events)
            if (m_events && !m_events(event))
                return true;
        if (!chunk.empty() && !sink(chunk.data(), qsizetype(chunk.size()))) {
            p.cancel = true;
            return true;
        }
        played += chunk.size();
        if (finished)
            return true;
    }
}

QString SpVoice::engineText(const QString &text, bool marked, const VoiceToken &voice) const
{
    // The dictionary works here, out of sight: the caller's text, and every
    // position counted in it, stays as it was.
    // The listener's own dictionary first: its words are said as it says.
    QString spoken = marked ? text : voicemarks::withoutMarkers(text);
    if (m_dictionary)
        spoken = m_dictionary->pronounce(spoken, voice);
    // The dictionary has already run, so it sees numbers and abbreviations as printed. Foreign
    // passages are marked last, in the text the front end has finished.
    if (m_frontEnd && voice.isRussian())
        spoken = latinpassages::marked(frontend::spoken(spoken), voice.capabilities.languages);
    return spoken;
}

bool SpVoice::GetVoices(QList<VoiceToken> *voices)
{
    QString error;
    return m_engine->listVoices(voices, &error);
}

void SpVoice::setVoice(const VoiceToken &voice)
{
    std::lock_guard lock(m_mutex);
    m_voice = voice;
    dropPreparedLocked();
}

VoiceToken SpVoice::Voice() const
{
    std::lock_guard lock(m_mutex);
    return m_voice;
}

void SpVoice::setRate(int rate)
{
    // A text made ahead at the old rate is not dropped here; takePreparedLocked finds the
    // difference at the next Speak.
    m_rate = qBound(-10, rate, 10);
}

void SpVoice::setVolume(int volume)
{
    // Volume is applied while playing, so a change leaves a text made ahead usable.
    m_volume = qBound(0, volume, 100);
}

void SpVoice::setAudioOutputStream(AudioOutput *output)
{
    m_output = output ? output : m_soundOutput;
}

void SpVoice::Speak(const QString &text, int flags)
{
    // An engine that cannot start ends the command with one message instead
    // of failing every sentence.
    QString problem;
    if (!text.isEmpty() && !m_engine->start(&problem))
        throw AppError(problem);
    {
        std::lock_guard lock(m_mutex);
        if (flags & SVSFPurgeBeforeSpeak)
            purgeLocked();
        if (!text.isEmpty()) {
            // The values follow the order of Job's fields. The generation is read after a purge
            // has raised it, so the new job belongs to the new one.
            Job job{text, (flags & SVSFVoiceMarks) != 0, m_voice, m_rate, m_volume, m_output, m_generation.load(), {}};
            job.prepared = takePreparedLocked(job);
            m_queue.push_back(std::move(job));
            ++m_pending;
        }
    }
    m_wake.notify_all();
    m_done.notify_all();
    if (!(flags & SVSFlagsAsync))
        WaitUntilDone(-1);
}

bool SpVoice::purgeLocked()
{
    // Everything queued or under way is cut off; its waiters count it as done.
    const int cut = int(m_queue.size()) + (m_running ? 1 : 0);
    ++m_generation;
    m_cancel = true;
    dropPreparedLocked();
    for (const Job &job : m_queue)
        if (job.prepared)
            job.prepared->cancel = true;
    m_preparedGrew.notify_all();
    // With one job running and two queued the count falls from 3 to 0. Clearing m_running keeps
    // run from subtracting the same job again; m_speaking stays set until the worker has left the
    // output.
    m_pending -= cut;
    m_running = false;
    m_queue.clear();
    return cut > 0;
}

bool SpVoice::Purge()
{
    bool cut;
    {
        std::lock_guard lock(m_mutex);
        cut = purgeLocked();
    }
    m_done.notify_all();
    if (cut)
        emit m_ended.ended();
    return cut;
}

bool SpVoice::WaitUntilDone(int ms)
{
    bool finished;
    {
        std::unique_lock lock(m_mutex);
        // A cut-off utterance is off the count at once, but its output is
        // free only once this thread has left it: the caller may destroy
        // the output as soon as this says done.
        const auto idle = [this] { return m_pending == 0 && !m_speaking; };
        if (ms < 0) {
            m_done.wait(lock, idle);
            finished = true;
        } else {
            finished = m_done.wait_for(lock, std::chrono::milliseconds(ms), idle);
        }
    }
    reportPendingError();
    return finished;
}

void SpVoice::reportPendingError()
{
    QString error;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out under the mutex, so an error is told once. The handler runs unlocked, as it
        // may throw or call back into the voice.
        error.swap(m_error);
    }
    if (!error.isEmpty() && m_failure)
        m_failure(QStringLiteral("Speak"), error);
}

void SpVoice::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_queue.empty(); });
            if (m_quit)
                return;
            job = m_queue.front();
            m_queue.pop_front();
            m_running = job.generation == m_generation;
            // Only the worker lowers the flag, and only on starting its next job, so a job cut off
            // by a purge sees it raised until it ends.
            if (m_running)
                m_cancel = false;
            m_speaking = m_running;
        }
        if (m_speaking)
            speakJob(job);
        bool idle;
        {
            std::lock_guard lock(m_mutex);
            // A purge has already taken a cut-off job off the count.
            if (m_running)
                --m_pending;
            m_running = false;
            m_speaking = false;
            idle = m_pending == 0;
        }
        m_done.notify_all();
        if (idle)
            emit m_ended.ended();
    }
}

void SpVoice::speakJob(const Job &job)
{
    AudioOutput *out = job.output;
    QString error;
    if (!out->begin(rateOf(job.voice), &error)) {
        std::lock_guard lock(m_mutex);
        // m_error holds one message: a later failure replaces one not yet reported.
        m_error = error;
        return;
    }
    std::vector<qint16> scaled;
    const auto sink = [&](const qint16 *samples, qsizetype count) {
        if (m_cancel)
            return false;
        if (job.volume >= 100)
            return out->write(samples, count);
        scaled.assign(samples, samples + count);
        // The product is formed as int because it can exceed 16 bits: at volume 50 a sample of
        // -3001 becomes -1500, the division rounding towards zero.
        for (qint16 &s : scaled)
            s = qint16(int(s) * job.volume / 100);
        return out->write(scaled.data(), count);
    };
    const bool ok = job.prepared ? playPrepared(*job.prepared, sink, &error)
                             : m_engine->synthesize(engineText(job.text, job.marked, job.voice), job.voice, job.rate,
                                                    sink, m_events, &error);
    if (!ok) {
        std::lock_guard lock(m_mutex);
        m_error = error;
    }
    // The output learns whether the utterance ran to its end or was cut off.
    out->end(m_cancel);
}
