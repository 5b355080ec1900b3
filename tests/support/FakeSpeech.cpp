/*
 * Makes predictable speech and keeps what was spoken or played. synthesize() takes its orders
 * under the mutex, hands PCM and events to the caller's sinks with the mutex free, waits as the
 * mode demands, and then records the utterance if it was not cut off. A sink that returns false
 * cuts it off. The mutex guards the mode and the records, but not the public fields, which should
 * be set before speech starts.
 */
#include "support/FakeSpeech.h"

#include <QObject>

#include <chrono>
#include <cmath>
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
        // A count rather than a flag: synthesize() compares it with the value it saw at its start,
        // so a release given earlier does not end a later utterance.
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
    // Works on the caller's copy, so voices keeps its blanks and a later change of sampleRate
    // still reaches them. Capabilities are replaced even if the test had set some.
    for (VoiceToken &voice : *out) {
        if (voice.engine.isEmpty())
            voice.engine = name();
        if (voice.sampleRate == 0)
            voice.sampleRate = sampleRate;
        voice.capabilities = abilities;
    }
    return true;
}

bool FakeSpeechEngine::synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                                  const EventSink &events, QString *)
{
    using namespace std::chrono;
    Mode mode;
    int ms;
    int releasesBefore;
    {
        // The orders are copied once, so setMode() during an utterance affects the next one. The
        // release count is taken before onStart runs, so a release() from that callback ends this
        // utterance.
        std::lock_guard lock(m_mutex);
        ++m_started;
        mode = m_mode;
        ms = m_ms;
        releasesBefore = m_releases;
    }
    if (onStart)
        onStart(text);
    // Speech whose level follows the letters, handed out a word at a time,
    // with a word event where each word begins; the rate stretches it as a
    // real voice's rate does (half to twice the length), pauses too.
    const double stretch = std::pow(2.0, -qBound(-10, rate, 10) / 10.0);
    // Rate 10 halves the length and -10 doubles it: 10 samples a character become 5 or 20. At
    // least one sample remains however small the setting.
    const qsizetype perCharacter = qMax<qsizetype>(1, qsizetype(std::lround(samplesPerCharacter * stretch)));
    bool cutOff = false;
    if (events)
        cutOff = !events({SpeechEvent::Kind::Sentence, 0, text.size(), 0});
    std::vector<qint16> pcm;
    qint64 handed = 0;
    // Handing over before a word event makes handed the sample where that word begins. With 10
    // samples a character at rate 0, "hi you" gives word events at samples 0 and 30.
    const auto hand = [&] {
        if (!cutOff && !pcm.empty())
            cutOff = !sink(pcm.data(), qsizetype(pcm.size()));
        handed += qint64(pcm.size());
        pcm.clear();
    };
    for (qsizetype i = 0; i < text.size() && !cutOff; ++i) {
        const bool wordStart = text[i].isLetterOrNumber() && (i == 0 || !text[i - 1].isLetterOrNumber());
        if (wordStart) {
            hand();
            qsizetype end = i;
            while (end < text.size() && text[end].isLetterOrNumber())
                ++end;
            if (events && !cutOff)
                cutOff = !events({SpeechEvent::Kind::Word, i, end - i, handed});
        }
        // The level lies between 1000 and 1496, so no character, not even a space, comes out as
        // silence.
        pcm.insert(pcm.end(), size_t(perCharacter), qint16(1000 + (text[i].unicode() % 32) * 16));
    }
    const qsizetype pause = qsizetype(std::lround(pauseSamples * stretch));
    for (qsizetype i = 0; i < pause; ++i)
        pcm.push_back(qint16(i % 2 ? 300 : -300));
    hand();
    const auto deadline = steady_clock::now() + milliseconds(ms);
    // The PCM is already out; this only delays the end. The empty sink call every 2 ms or so asks
    // whether to stop, and the lock is dropped first so that the sink may call the engine's
    // methods without a deadlock.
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
    // The three lists grow together, so one index finds the text, rate and voice of an utterance.
    // One that was cut off shows only in m_started, though the call returns true for it too.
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
    // A refused begin() returns earlier, so it is not counted and leaves the last rate in place.
    ++m_utterances;
    return true;
}

bool MemoryAudioOutput::write(const qint16 *samples, qsizetype count)
{
    std::lock_guard lock(m_mutex);
    // Utterances are joined end to end in one buffer, with no mark between them.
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
