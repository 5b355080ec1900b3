/*
 * Builds the speech engine asked for by name and picks a Russian voice from it. The fake is made
 * afresh at each call, with its own voice and pace, while a real engine is a function-local static
 * that later calls share, state included. The result is a null pointer when no compiled branch
 * matches the name.
 */
#include "support/Engines.h"

#include "speech/EspeakEngine.h"
#include "support/FakeSpeech.h"
#ifdef VILMERU_HAVE_RHVOICE
#include "speech/RhvoiceEngine.h"
#endif

#include <QFileInfo>

namespace engines {

QStringList names()
{
    return {QStringLiteral("fake"), QStringLiteral("espeak"), QStringLiteral("rhvoice")};
}

std::shared_ptr<SpeechEngine> make(const QString &name, QString *why)
{
    if (name == QLatin1String("fake")) {
        auto fake = std::make_shared<FakeSpeechEngine>();
        VoiceToken voice;
        voice.id = QStringLiteral("ru");
        voice.attributes.insert(QStringLiteral("Name"), QStringLiteral("Russian"));
        voice.attributes.insert(QStringLiteral("Language"), QStringLiteral("ru"));
        fake->voices = {voice};
        fake->sampleRate = 16000;
        fake->samplesPerCharacter = 1000; // about 15 letters a second
        fake->pauseSamples = 4000;
        return fake;
    }
    if (name == QLatin1String("espeak")) {
        static const auto espeak = std::make_shared<EspeakEngine>();
        return espeak;
    }
#ifdef VILMERU_HAVE_RHVOICE
    if (name == QLatin1String("rhvoice")) {
        static const auto rhvoice = std::make_shared<RhvoiceEngine>();
        return rhvoice;
    }
#endif
    // names() lists rhvoice in every build, so a build without VILMERU_HAVE_RHVOICE comes here for
    // it, as an unknown name does.
    if (why)
        *why = QStringLiteral("this build has no %1 engine").arg(name);
    return nullptr;
}

VoiceToken russianVoice(SpeechEngine &engine)
{
    QList<VoiceToken> voices;
    QString error;
    if (!engine.listVoices(&voices, &error))
        return {};
    // The pointer may lead into the local list, so the token is copied out before the list goes.
    const VoiceToken *russian = firstRussianVoice(voices);
    return russian ? *russian : VoiceToken{};
}

bool rhvoiceExpected()
{
    return QFileInfo::exists(QStringLiteral(VILMERU_SOURCE_DIR "/../shared/rhvoice/build.sh"));
}

} // namespace engines
