#pragma once
// A deterministic stand-in for the speech engine and the sound card, for
// tests and benchmarks: it records what it was asked to say, makes a fixed
// amount of PCM per character, and ends each utterance at once, after a set
// time, or when the test releases it.

#include "speech/AudioOutput.h"
#include "speech/SpeechEngine.h"

#include <QByteArray>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>

class FakeSpeechEngine : public SpeechEngine
{
public:
    enum class Mode { Instant, Timed, Manual };

    QList<VoiceToken> voices;     // what listVoices returns (with this engine's name and rate)
    bool failListing = false;
    QString startFailure;         // non-empty: the engine cannot start, with this reason
    int samplesPerCharacter = 10;
    int sampleRate = 22050;       // any rate: the voices carry it
    // Each sentence ends with a pause this long of quiet noise, as a natural
    // voice's pauses are: never digital silence.
    int pauseSamples = 0;
    EngineCapabilities abilities{false, true, true, false, 0.5, 2.0, {}};
    // Called on the speech thread as each utterance begins.
    std::function<void(const QString &text)> onStart;

    void setMode(Mode mode, int millisecondsPerUtterance = 0);
    // Manual mode: let the utterance under way end.
    void release();

    QStringList spoken() const;   // texts in the order they were synthesised
    QList<int> rates() const;
    QStringList voiceIds() const;
    int started() const;          // utterances begun (also cut-off ones)
    void clearRecord();

    using SpeechEngine::synthesize;

    QString name() const override { return QStringLiteral("Fake"); }
    EngineCapabilities capabilities() const override { return abilities; }
    bool listVoices(QList<VoiceToken> *out, QString *error) override;
    bool start(QString *error) override
    {
        if (error)
            *error = startFailure;
        return startFailure.isEmpty();
    }
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                    const EventSink &events, QString *error) override;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    Mode m_mode = Mode::Instant;
    int m_ms = 0;
    int m_releases = 0;
    QStringList m_spoken;
    QList<int> m_rates;
    QStringList m_voiceIds;
    int m_started = 0;
};

// Keeps everything in memory; can be told to refuse audio like a machine
// without a sound card.
class MemoryAudioOutput : public AudioOutput
{
public:
    QString failure;   // non-empty: begin() fails with it

    bool begin(int sampleRate, QString *error) override;
    bool write(const qint16 *samples, qsizetype count) override;
    void end(const std::atomic<bool> &) override {}

    QByteArray pcm() const;
    int utterances() const;
    int sampleRate() const;

private:
    mutable std::mutex m_mutex;
    QByteArray m_pcm;
    int m_utterances = 0;
    int m_rate = 0;
};
