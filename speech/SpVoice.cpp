#include "speech/SpVoice.h"

#include "base/AppError.h"
#include "speech/VoiceMarks.h"

#include <QObject>

#include <chrono>
#include <vector>

SpVoice::SpVoice(std::shared_ptr<SpeechEngine> engine, AudioOutput *soundOutput,
                 std::shared_ptr<VoiceDictionary> dictionary)
    : m_engine(std::move(engine)), m_dictionary(std::move(dictionary)), m_soundOutput(soundOutput),
      m_output(soundOutput)
{
    m_worker = std::thread([this] { run(); });
}

SpVoice::~SpVoice()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_queue.clear();
    }
    m_cancel = true;
    m_wake.notify_all();
    m_worker.join();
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
}

VoiceToken SpVoice::Voice() const
{
    std::lock_guard lock(m_mutex);
    return m_voice;
}

void SpVoice::setRate(int rate)
{
    m_rate = qBound(-10, rate, 10);
}

void SpVoice::setVolume(int volume)
{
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
            m_queue.push_back(Job{text, (flags & SVSFVoiceMarks) != 0, m_voice, m_rate, m_volume, m_output, m_generation.load()});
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
    if (!out->begin(m_engine->sampleRate(), &error)) {
        std::lock_guard lock(m_mutex);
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
        for (qint16 &s : scaled)
            s = qint16(int(s) * job.volume / 100);
        return out->write(scaled.data(), count);
    };
    // The dictionary works here, out of sight: the caller's text, and every
    // position counted in it, stays as it was.
    QString text = job.marked ? job.text : voicemarks::withoutMarkers(job.text);
    if (m_dictionary)
        text = m_dictionary->pronounce(text, job.voice);
    if (!m_engine->synthesize(text, job.voice, job.rate, sink, &error)) {
        std::lock_guard lock(m_mutex);
        m_error = error;
    }
    out->end(m_cancel);
}
