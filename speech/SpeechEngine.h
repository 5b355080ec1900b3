#pragma once
// The speech engines behind the voice object: each lists its voices and turns
// text into 16-bit mono PCM at its voice's own sample rate, telling where
// sentences and words begin as it goes. Synthesis runs on a speech thread.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cmath>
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
    // The languages ("en", "fr", "de") whose passages, marked in a Russian
    // voice's text (speech/VoiceMarks.h), a voice of their own says.
    QStringList languages;
    // Characters of a Russian book (a line break counted as two) the voice
    // says in a second at the normal speed, pauses included, as measured
    // on recorded books; 0 when not known.
    double charactersPerSecond = 0;
    // The speed measured at the rates -10, -5, 0, 5 and 10 against the
    // normal speed, the pauses included (which an engine may not scale as
    // it scales its words); zeros when not measured.
    std::array<double, 5> measuredSpeeds{};
    // Several threads may speak at once, each sentence's samples the same as
    // one thread alone gives: a recording speaks sentences on every core.
    bool concurrent = false;
};

// The speed at a rate of -10..10 against the normal speed: between the
// measured rates a geometric step; without measures the ends' speeds.
inline double speedAt(const EngineCapabilities &c, int rate)
{
    rate = qBound(-10, rate, 10);
    const std::array<double, 5> &m = c.measuredSpeeds;
    if (m[0] <= 0)
        return rate >= 0 ? std::pow(c.fastest, rate / 10.0) : std::pow(c.slowest, -rate / 10.0);
    const int below = qMin(3, (rate + 10) / 5);
    const double step = (rate + 10 - below * 5) / 5.0;
    return m[below] * std::pow(m[below + 1] / m[below], step);
}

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

// Characters the voice says in a second at the rate; 0 when not known.
inline double charactersPerSecond(const VoiceToken &voice, int rate)
{
    return voice.capabilities.charactersPerSecond * speedAt(voice.capabilities, rate);
}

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
