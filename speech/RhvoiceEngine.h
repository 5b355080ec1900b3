#pragma once
// RHVoice's natural Russian voices. One library engine serves every thread
// (the library allows it); rate, pitch and volume are set anew for each
// message, as the library keeps a voice's last rate otherwise.

#include "speech/SpeechEngine.h"

#include <QString>

#include <memory>
#include <mutex>

struct RHVoice_tts_engine_struct;
class QTemporaryDir;

class RhvoiceEngine : public SpeechEngine
{
public:
    // dataFolder empty: the program's own copy of the voices when it has
    // one, else where the library was installed.
    explicit RhvoiceEngine(QString dataFolder = {});
    ~RhvoiceEngine() override;

    using SpeechEngine::synthesize;

    QString name() const override;
    EngineCapabilities capabilities() const override;
    bool listVoices(QList<VoiceToken> *voices, QString *error) override;
    bool start(QString *error) override;
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                    const EventSink &events, QString *error) override;

    static constexpr int kSampleRate = 24000;
    // The library's rate for the bar's -10..10: half to twice the speed.
    static double absoluteRate(int rate);

private:
    bool ensureEngine(QString *error);

    std::mutex m_mutex;
    QString m_dataFolder;
    QString m_configFolder;
    std::unique_ptr<QTemporaryDir> m_temporaryConfig;
    RHVoice_tts_engine_struct *m_engine = nullptr;
    QString m_failure;
    bool m_tried = false;
};
