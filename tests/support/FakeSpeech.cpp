#include "support/FakeSpeech.h"

#include <QObject>

#include <chrono>
#include <vector>

void FakeSpeechEngine::setMode(Mode mode, int millisecondsPerUtterance)
{
    std::lock_guard lock(m_mutex);
    m_mode = mode;
    m_ms = millisecondsPerUtterance;
}

void FakeSpeechEngine::release()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_releases;
    }
    m_released.notify_all();
}

QStringList FakeSpeechEngine::spoken() const
{
    std::lock_guard lock(m_mutex);
    return m_spoken;
}

QList<int> FakeSpeechEngine::rates() const
{
    std::lock_guard lock(m_mutex);
    return m_rates;
}

QStringList FakeSpeechEngine::voiceIds() const
{
    std::lock_guard lock(m_mutex);
    return m_voiceIds;
}

int FakeSpeechEngine::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

void FakeSpeechEngine::clearRecord()
{
    std::lock_guard lock(m_mutex);
    m_spoken.clear();
    m_rates.clear();
    m_voiceIds.clear();
    m_started = 0;
}

bool FakeSpeechEngine::listVoices(QList<VoiceToken> *out, QString *error)
{
    if (failListing) {
        if (error)
            *error = QObject::tr("no speech engine");
        return false;
    }
    *out = voices;
    return true;
}

bool FakeSpeechEngine::synthesize(const QString &text, const VoiceToken &voice, int rate,
                                  const PcmSink &sink, QString *)
{
    using namespace std::chrono;
    Mode mode;
    int ms;
    int releasesBefore;
    {
        std::lock_guard lock(m_mutex);
        ++m_started;
        mode = m_mode;
        ms = m_ms;
        releasesBefore = m_releases;
    }
    if (onStart)
        onStart(text);
    const std::vector<qint16> pcm(size_t(text.size()) * size_t(samplesPerCharacter), qint16(1000));
    bool cutOff = !sink(pcm.data(), qsizetype(pcm.size()));
    const auto deadline = steady_clock::now() + milliseconds(ms);
    while (!cutOff && mode != Mode::Instant) {
        std::unique_lock lock(m_mutex);
        if (mode == Mode::Timed && steady_clock::now() >= deadline)
            break;
        if (mode == Mode::Manual && m_releases > releasesBefore)
            break;
        m_released.wait_for(lock, milliseconds(2));
        lock.unlock();
        cutOff = !sink(nullptr, 0);
    }
    std::lock_guard lock(m_mutex);
    if (!cutOff) {
        m_spoken.append(text);
        m_rates.append(rate);
        m_voiceIds.append(voice.id);
    }
    return true;
}

bool MemoryAudioOutput::begin(int sampleRate, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    m_rate = sampleRate;
    ++m_utterances;
    return true;
}

bool MemoryAudioOutput::write(const qint16 *samples, qsizetype count)
{
    std::lock_guard lock(m_mutex);
    if (count > 0)
        m_pcm.append(reinterpret_cast<const char *>(samples), count * qsizetype(sizeof(qint16)));
    return true;
}

QByteArray MemoryAudioOutput::pcm() const
{
    std::lock_guard lock(m_mutex);
    return m_pcm;
}

int MemoryAudioOutput::utterances() const
{
    std::lock_guard lock(m_mutex);
    return m_utterances;
}

int MemoryAudioOutput::sampleRate() const
{
    std::lock_guard lock(m_mutex);
    return m_rate;
}
