/*
 * Speaks a text through a real engine wrapped in a counter, so a test can tell how many sentences
 * reached synthesis. The wrapper hands its calls on to the engine from engines::make; the voice
 * object speaks through the wrapper, and the capture works on that voice. Construction ends with
 * voice and rate set, or throws.
 */
#include "RealVoice.h"

#include "Engines.h"
#include "MemoryVoiceDictionary.h"

#include <atomic>
#include <stdexcept>

class CountingEngine : public SpeechEngine
{
public:
    explicit CountingEngine(const QString &engineName)
    {
        QString why;
        m_inner = engines::make(engineName, &why);
        if (!m_inner)
            throw std::runtime_error(why.toStdString());
    }

    using SpeechEngine::synthesize;

    QString name() const override { return m_inner->name(); }
    EngineCapabilities capabilities() const override { return m_inner->capabilities(); }
    bool listVoices(QList<VoiceToken> *voices, QString *error) override { return m_inner->listVoices(voices, error); }
    bool start(QString *error) override { return m_inner->start(error); }
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                    const EventSink &events, QString *error) override
    {
        // Counted before the engine runs, so a call that fails counts too.
        ++spoken;
        return m_inner->synthesize(text, voice, rate, sink, events, error);
    }

    std::atomic<int> spoken{0};

private:
    std::shared_ptr<SpeechEngine> m_inner;
};

namespace {

// Falls back to the first voice listed when none is Russian.
VoiceToken russianVoice(SpeechEngine &engine)
{
    QList<VoiceToken> voices;
    QString error;
    if (!engine.listVoices(&voices, &error) || voices.isEmpty())
        throw std::runtime_error("the engine lists no voices: " + error.toStdString());
    const VoiceToken *russian = firstRussianVoice(voices);
    return russian ? *russian : voices.first();
}

} // namespace

// Members are built in declaration order: m_voice needs the engine made first, and m_capture takes
// the constructed m_voice.
RealVoice::RealVoice(const QString &text, const QString &engineName, int rate)
    : m_engine(std::make_shared<CountingEngine>(engineName)),
      m_voice(m_engine, nullptr, std::make_shared<MemoryVoiceDictionary>()),
      m_capture(m_voice, text)
{
    m_voice.setVoice(russianVoice(*m_engine));
    m_voice.setRate(rate);
}

RealVoice::~RealVoice() = default;

int RealVoice::sentencesSpoken() const
{
    return m_engine->spoken;
}
