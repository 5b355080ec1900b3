/*
 * Makes several speech engines answer as one by asking them in the order they were added. Listing
 * gathers their voices and puts the engine's name on a voice that lacks one; synthesis later finds
 * the engine by that name and hands it the whole call. One failing engine does not fail the set:
 * listing and starting succeed as soon as one engine does.
 */
#include "speech/EngineSet.h"

#include "speech/EspeakEngine.h"
#ifdef VILMERU_HAVE_RHVOICE
#include "speech/RhvoiceEngine.h"
#endif

QString EngineSet::name() const
{
    QStringList names;
    for (const auto &engine : m_engines)
        names << engine->name();
    return names.join(QStringLiteral(", "));
}

EngineCapabilities EngineSet::capabilities() const
{
    // What every engine of the set can do.
    EngineCapabilities all;
    if (m_engines.empty())
        return all;
    // Starting from the first engine's answer means that the fields the loop does not combine keep
    // that engine's values.
    all = m_engines.front()->capabilities();
    for (const auto &engine : m_engines) {
        const EngineCapabilities c = engine->capabilities();
        all.phonemes = all.phonemes && c.phonemes;
        all.wordEvents = all.wordEvents && c.wordEvents;
        all.sentenceEvents = all.sentenceEvents && c.sentenceEvents;
        all.concurrent = all.concurrent && c.concurrent;
        // The speed range is the overlap of the engines' ranges: 0.23 to 3.0 together with 0.5 to
        // 2.0 gives 0.5 to 2.0.
        all.slowest = qMax(all.slowest, c.slowest);
        all.fastest = qMin(all.fastest, c.fastest);
    }
    return all;
}

bool EngineSet::listVoices(QList<VoiceToken> *voices, QString *error)
{
    QList<VoiceToken> russian;
    QList<VoiceToken> others;
    QStringList problems;
    bool any = false;
    for (const auto &engine : m_engines) {
        QList<VoiceToken> listed;
        QString problem;
        if (!engine->listVoices(&listed, &problem)) {
            problems << (problem.isEmpty() ? QStringLiteral("%1: голоса недоступны.").arg(engine->name()) : problem);
            continue;
        }
        // An engine that answers with an empty list still counts as working.
        any = true;
        for (VoiceToken &voice : listed) {
            if (voice.engine.isEmpty())
                voice.engine = engine->name();
            (voice.isRussian() ? russian : others).append(voice);
        }
    }
    // Replaced at every listing and kept even when it succeeds, so a partly filled list can still
    // be explained; the error text is set only when no engine answered.
    m_problems = problems;
    *voices = russian + others;
    if (!any && error)
        *error = problems.join(QLatin1Char('\n'));
    return any;
}

bool EngineSet::start(QString *error)
{
    QStringList problems;
    for (const auto &engine : m_engines) {
        QString problem;
        // The first engine to start settles it, and those after it are not asked.
        if (engine->start(&problem))
            return true;
        problems << problem;
    }
    if (error)
        *error = problems.join(QLatin1Char('\n'));
    return false;
}

// A name that matches no engine gives null instead of falling back to the first, and synthesize
// turns that into an error.
SpeechEngine *EngineSet::engineOf(const VoiceToken &voice) const
{
    for (const auto &engine : m_engines)
        if (engine->name() == voice.engine)
            return engine.get();
    // A voice that names no engine is the first engine's.
    return voice.engine.isEmpty() && !m_engines.empty() ? m_engines.front().get() : nullptr;
}

bool EngineSet::synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                           const EventSink &events, QString *error)
{
    SpeechEngine *engine = engineOf(voice);
    if (!engine) {
        if (error)
            *error = QStringLiteral("Голос «%1» недоступен: его синтезатор речи не установлен.").arg(voice.description);
        return false;
    }
    return engine->synthesize(text, voice, rate, sink, events, error);
}

std::shared_ptr<EngineSet> systemEngines()
{
    auto set = std::make_shared<EngineSet>();
#ifdef VILMERU_HAVE_RHVOICE
    // Added first, so where it is built in its voices lead the Russian and the other group, and a
    // voice without an engine name goes to it.
    set->add(std::make_shared<RhvoiceEngine>());
#endif
    set->add(std::make_shared<EspeakEngine>());
    return set;
}
