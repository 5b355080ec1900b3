#pragma once
// The speech engine behind the voice object: it lists its voices and turns
// text into 16-bit mono PCM. Synthesis runs on the speech worker thread.

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <functional>

// One installed voice: what the window lists and what the voice object is set to.
struct VoiceToken
{
    QString id;                         // the engine's own name for the voice
    QString description;                // shown in the voice list
    QMap<QString, QString> attributes;  // Name, Vendor, Age, Gender, Language: only those it has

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
    bool operator==(const VoiceToken &other) const { return id == other.id; }

    // The program's texts are Russian: these voices read the Russian
    // exception dictionary and stress marks, and are offered first.
    bool isRussian() const
    {
        const QString language = attributes.value(QStringLiteral("Language"));
        return language == QLatin1String("ru") || language.startsWith(QLatin1String("ru-"));
    }
};

// The first Russian voice of the list; null when it has none.
inline const VoiceToken *firstRussianVoice(const QList<VoiceToken> &voices)
{
    for (const VoiceToken &voice : voices)
        if (voice.isRussian())
            return &voice;
    return nullptr;
}

class SpeechEngine
{
public:
    // Receives PCM as it is made; false asks the engine to stop.
    using PcmSink = std::function<bool(const qint16 *samples, qsizetype count)>;

    virtual ~SpeechEngine() = default;

    // False, with *error, when the engine cannot be reached at all.
    virtual bool listVoices(QList<VoiceToken> *voices, QString *error) = 0;
    // False, with *error, when the engine itself cannot be started (no
    // voice data): nothing can be said at all. Called before speech is queued.
    virtual bool start(QString *error)
    {
        Q_UNUSED(error);
        return true;
    }
    virtual int sampleRate() const = 0;
    // rate is the voice object's -10..10; 0 is the engine's normal speed.
    // The text may carry the voice's marks (speech/VoiceMarks.h).
    virtual bool synthesize(const QString &text, const VoiceToken &voice, int rate,
                            const PcmSink &sink, QString *error) = 0;
};
