#pragma once
// The speech engines behind the voice object: each lists its voices and turns
// text into 16-bit mono PCM at its voice's own sample rate, telling where
// sentences and words begin as it goes. Synthesis runs on a speech thread.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <functional>

// What an engine can do beyond speaking plain text.
struct EngineCapabilities
{
    bool phonemes = false;      // reads the dictionary's phoneme codes
    bool wordEvents = false;    // tells where each word begins
    bool sentenceEvents = false;
    // Its first samples come late enough (a tenth of a second and more) to
    // be heard between two sentences: a reader has the next one made while
    // one is heard.
    bool makeAhead = false;
    // Speed at the rate bar's ends (-10 and 10) against the normal speed.
    double slowest = 1.0;
    double fastest = 1.0;
    // Several threads may speak at once, each sentence's samples the same as
    // one thread alone gives: a recording speaks sentences on every core.
    bool concurrent = false;
};

// One installed voice: what the window lists and what the voice object is
// set to. It carries its engine and its audio format, so that whoever has the
// voice knows what it will get without asking the engine again.
struct VoiceToken
{
    QString id;                         // the engine's own name for the voice
    QString engine;                     // the engine's name, shown beside the voice
    QString description;                // shown in the voice list
    int sampleRate = 0;                 // of the PCM this voice makes
    EngineCapabilities capabilities;
    QMap<QString, QString> attributes;  // Name, Vendor, Age, Gender, Language: only those it has

    // The name the settings and the command line keep: engine and voice, as
    // two engines may have voices of one name.
    QString key() const { return engine.isEmpty() ? id : engine + QLatin1Char(':') + id; }

    // True when the voice has the attribute; *value then holds it.
    bool GetAttribute(const QString &name, QString *value = nullptr) const
    {
        const auto it = attributes.constFind(name);
        if (it == attributes.constEnd())
            return false;
        if (value)
            *value = *it;
        return true;
    }
    bool operator==(const VoiceToken &other) const { return id == other.id && engine == other.engine; }

    // The program's texts are Russian: these voices read the Russian
    // exception dictionary and stress marks, and are offered first.
    bool isRussian() const
    {
        const QString language = attributes.value(QStringLiteral("Language"));
        return language == QLatin1String("ru") || language.startsWith(QLatin1String("ru-"));
    }
};
Q_DECLARE_METATYPE(VoiceToken)

// The first Russian voice of the list; null when it has none.
inline const VoiceToken *firstRussianVoice(const QList<VoiceToken> &voices)
{
    for (const VoiceToken &voice : voices)
        if (voice.isRussian())
            return &voice;
    return nullptr;
}

// Where the engine has got to in the text it was given: positions and
// lengths in UTF-16 units of that text; sample counts the PCM handed out
// before the event.
struct SpeechEvent
{
    enum class Kind { Sentence, Word };
    Kind kind = Kind::Word;
    qsizetype position = 0;
    qsizetype length = 0;
    qint64 sample = 0;
};

class SpeechEngine
{
public:
    // Receives PCM as it is made; false asks the engine to stop.
    using PcmSink = std::function<bool(const qint16 *samples, qsizetype count)>;
    // Receives the engine's events in step with the PCM; false stops too.
    using EventSink = std::function<bool(const SpeechEvent &event)>;

    virtual ~SpeechEngine() = default;

    // Shown beside each voice («Aleksandr — RHVoice»).
    virtual QString name() const = 0;
    virtual EngineCapabilities capabilities() const = 0;
    // False, with *error, when the engine cannot be reached at all.
    virtual bool listVoices(QList<VoiceToken> *voices, QString *error) = 0;
    // False, with *error, when the engine itself cannot be started (no
    // voice data): nothing can be said at all. Called before speech is queued.
    virtual bool start(QString *error)
    {
        Q_UNUSED(error);
        return true;
    }
    // rate is the voice object's -10..10; 0 is the engine's normal speed.
    // The text may carry the voice's marks (speech/VoiceMarks.h). Several
    // threads may call it at once.
    virtual bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                            const EventSink &events, QString *error) = 0;
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink, QString *error)
    {
        return synthesize(text, voice, rate, sink, {}, error);
    }
};
