#pragma once
// Every speech engine of the program behind one engine: the voice list is
// all of theirs, Russian voices first, and each voice is spoken by the
// engine it names. An engine that cannot be started leaves its voices out
// and says why once.

#include "speech/SpeechEngine.h"

#include <QStringList>

#include <memory>
#include <vector>

class EngineSet : public SpeechEngine
{
public:
    void add(std::shared_ptr<SpeechEngine> engine) { m_engines.push_back(std::move(engine)); }
    const std::vector<std::shared_ptr<SpeechEngine>> &engines() const { return m_engines; }
    // Why engines' voices are missing from the list: one line an engine.
    QStringList problems() const { return m_problems; }

    using SpeechEngine::synthesize;

    QString name() const override;
    EngineCapabilities capabilities() const override;
    bool listVoices(QList<VoiceToken> *voices, QString *error) override;
    bool start(QString *error) override;
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                    const EventSink &events, QString *error) override;

private:
    SpeechEngine *engineOf(const VoiceToken &voice) const;

    std::vector<std::shared_ptr<SpeechEngine>> m_engines;
    QStringList m_problems;
};

// The engines this build has: RHVoice's natural voices where it was built
// with them, and espeak-ng.
std::shared_ptr<EngineSet> systemEngines();
