#pragma once
// libespeak-ng as the speech engine. The library keeps global state and is
// not reentrant, so every call goes through one mutex.

#include "speech/SpeechEngine.h"

#include <QStringList>

#include <atomic>
#include <mutex>

class EspeakEngine : public SpeechEngine
{
public:
    EspeakEngine() = default;
    ~EspeakEngine() override;

    using SpeechEngine::synthesize;

    QString name() const override;
    EngineCapabilities capabilities() const override;
    bool listVoices(QList<VoiceToken> *voices, QString *error) override;
    bool start(QString *error) override;
    int sampleRate() const;
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                    const EventSink &events, QString *error) override;

    // Words per minute for a rate of -10..10: 0 is the engine's default,
    // each end about three times slower or faster.
    static int wordsPerMinute(int rate);

private:
    bool ensureInitialized(QString *error);
    // Sets the voice (if it is not set yet) and the rate; false when the
    // engine has no such voice.
    bool useVoice(const QString &id, int rate);
    QStringList phonemeTokens(const QString &word);

    mutable std::mutex m_mutex;
    int m_sampleRate = 0;
    std::atomic<bool> m_started{false};
    QString m_currentVoice;
};
