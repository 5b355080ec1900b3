#include "speech/RhvoiceEngine.h"

#include "speech/RhvoiceInput.h"

#include <RHVoice.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

// What one message's callbacks reach through their user data.
struct Call
{
    const SpeechEngine::PcmSink *sink = nullptr;
    const SpeechEngine::EventSink *events = nullptr;
    const rhvoiceinput::Input *input = nullptr;
    qint64 samples = 0;
    bool stopped = false;
};

// A text that ends with a blank line ends a paragraph (a heading, a scene
// break): espeak-ng pauses there on its own, about half a second against a
// third after a full stop; this voice does not, and gets the difference as
// silence after its speech.
constexpr int kParagraphPauseMs = 350;

bool endsParagraph(const QString &text)
{
    int lineBreaks = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && text[i].isSpace(); --i)
        lineBreaks += text[i] == u'\n' ? 1 : 0;
    return lineBreaks >= 2;
}

int playSpeech(const short *samples, unsigned int count, void *data)
{
    Call &call = *static_cast<Call *>(data);
    if (!(*call.sink)(samples, qsizetype(count))) {
        call.stopped = true;
        return 0;
    }
    call.samples += count;
    return 1;
}

int event(SpeechEvent::Kind kind, unsigned int position, unsigned int length, void *data)
{
    Call &call = *static_cast<Call *>(data);
    if (!call.events || !*call.events)
        return 1;
    const std::vector<qsizetype> &source = call.input->source;
    const size_t last = source.size() - 1;
    const size_t from = qMin<size_t>(position, last);
    const size_t to = qMin<size_t>(size_t(position) + length, last);
    SpeechEvent e;
    e.kind = kind;
    e.position = source[from];
    e.length = qMax<qsizetype>(0, source[to] - e.position);
    e.sample = call.samples;
    return (*call.events)(e) ? 1 : 0;
}

int wordStarts(unsigned int position, unsigned int length, void *data)
{
    return event(SpeechEvent::Kind::Word, position, length, data);
}

int sentenceStarts(unsigned int position, unsigned int length, void *data)
{
    return event(SpeechEvent::Kind::Sentence, position, length, data);
}

// The voices that come with the program, beside it once installed.
QString bundledData()
{
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../share/vilmeru/rhvoice"));
    return QFileInfo::exists(folder + QStringLiteral("/voices")) ? QDir::cleanPath(folder) : QString();
}

// The engine reads its settings and user dictionaries from this folder: the
// program's own, so that «+» marks the stress and no stray dictionary of
// another program changes what the book says.
bool writeConfig(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile conf(folder + QStringLiteral("/RHVoice.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return conf.write("stress_marker=+\n") > 0 && conf.flush();
}

} // namespace

RhvoiceEngine::RhvoiceEngine(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

RhvoiceEngine::~RhvoiceEngine()
{
    if (m_engine)
        RHVoice_delete_tts_engine(m_engine);
}

QString RhvoiceEngine::name() const
{
    return QStringLiteral("RHVoice");
}

EngineCapabilities RhvoiceEngine::capabilities() const
{
    EngineCapabilities c;
    c.wordEvents = true;
    c.sentenceEvents = true;
    c.makeAhead = true; // a sentence is computed whole before its first sample
    c.concurrent = true; // one library engine serves any number of threads
    c.slowest = 0.5;
    c.fastest = 2.0;
    // Measured on recordings of two Russian books (12,000 characters of
    // «Каштанка» and «Капитанская дочка»); each voice has its own pace
    // (voiceCharactersPerSecond), a voice not measured the middle one.
    c.charactersPerSecond = 15.5;
    c.measuredSpeeds = {0.518, 0.763, 1.0, 1.459, 1.939};
    return c;
}

namespace {

double voiceCharactersPerSecond(const QString &voice, double otherwise)
{
    if (voice.compare(u"Aleksandr", Qt::CaseInsensitive) == 0)
        return 12.5;
    if (voice.compare(u"Anna", Qt::CaseInsensitive) == 0)
        return 17.5;
    if (voice.compare(u"Elena", Qt::CaseInsensitive) == 0)
        return 16.5;
    return otherwise;
}

} // namespace

double RhvoiceEngine::absoluteRate(int rate)
{
    // Exactly 0 would keep the rate of the voice's previous message.
    return rate == 0 ? 1e-6 : qBound(-10, rate, 10) / 10.0;
}

bool RhvoiceEngine::ensureEngine(QString *error)
{
    std::lock_guard lock(m_mutex);
    if (!m_tried) {
        m_tried = true;
        if (m_dataFolder.isEmpty())
            m_dataFolder = bundledData();
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        m_configFolder = cache.isEmpty() ? QString() : cache + QStringLiteral("/vilmeru/rhvoice");
        if (m_configFolder.isEmpty() || !writeConfig(m_configFolder)) {
            m_temporaryConfig = std::make_unique<QTemporaryDir>();
            m_configFolder = m_temporaryConfig->path();
            if (!m_temporaryConfig->isValid() || !writeConfig(m_configFolder))
                m_failure = QStringLiteral("Голоса RHVoice недоступны: не удаётся записать их настройки (%1).")
                                .arg(QDir::toNativeSeparators(m_configFolder));
        }
        if (m_failure.isEmpty()) {
            const QByteArray data = QFile::encodeName(m_dataFolder);
            const QByteArray config = QFile::encodeName(m_configFolder);
            RHVoice_init_params params;
            std::memset(&params, 0, sizeof params);
            params.data_path = data.isEmpty() ? nullptr : data.constData();
            params.config_path = config.constData();
            params.callbacks.play_speech = playSpeech;
            params.callbacks.word_starts = wordStarts;
            params.callbacks.sentence_starts = sentenceStarts;
            m_engine = RHVoice_new_tts_engine(&params);
            if (!m_engine || RHVoice_get_number_of_voices(m_engine) == 0)
                m_failure = QStringLiteral("Голоса RHVoice недоступны: их данные не найдены или не читаются.");
        }
    }
    if (!m_failure.isEmpty() && error)
        *error = m_failure;
    return m_failure.isEmpty();
}

bool RhvoiceEngine::start(QString *error)
{
    return ensureEngine(error);
}

bool RhvoiceEngine::listVoices(QList<VoiceToken> *voices, QString *error)
{
    voices->clear();
    if (!ensureEngine(error))
        return false;
    const RHVoice_voice_info *info = RHVoice_get_voices(m_engine);
    const unsigned count = RHVoice_get_number_of_voices(m_engine);
    QList<VoiceToken> others;
    for (unsigned i = 0; i < count; ++i) {
        VoiceToken t;
        t.id = QString::fromUtf8(info[i].name);
        t.engine = name();
        t.description = QStringLiteral("%1 — %2").arg(t.id, t.engine);
        t.sampleRate = kSampleRate;
        t.capabilities = capabilities();
        t.capabilities.charactersPerSecond = voiceCharactersPerSecond(t.id, t.capabilities.charactersPerSecond);
        t.attributes.insert(QStringLiteral("Name"), t.id);
        t.attributes.insert(QStringLiteral("Vendor"), QStringLiteral("RHVoice"));
        if (info[i].gender == RHVoice_voice_gender_male)
            t.attributes.insert(QStringLiteral("Gender"), QStringLiteral("Male"));
        else if (info[i].gender == RHVoice_voice_gender_female)
            t.attributes.insert(QStringLiteral("Gender"), QStringLiteral("Female"));
        t.attributes.insert(QStringLiteral("Language"), QString::fromUtf8(info[i].language));
        (t.isRussian() ? *voices : others).append(t);
    }
    *voices += others;
    return true;
}

bool RhvoiceEngine::synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                               const EventSink &events, QString *error)
{
    if (!ensureEngine(error))
        return false;
    const rhvoiceinput::Input input = rhvoiceinput::prepare(text);
    // The library refuses a message with nothing to say.
    if (input.utf8.trimmed().isEmpty())
        return true;
    const QByteArray profile = voice.id.toUtf8();
    RHVoice_synth_params params;
    std::memset(&params, 0, sizeof params);
    params.voice_profile = profile.constData();
    params.absolute_rate = absoluteRate(rate);
    params.absolute_pitch = 1e-6;
    params.absolute_volume = 1e-6;
    params.relative_rate = params.relative_pitch = params.relative_volume = 1.0;
    params.punctuation_mode = RHVoice_punctuation_default;
    params.capitals_mode = RHVoice_capitals_default;
    Call call{&sink, &events, &input, 0};
    RHVoice_message message = RHVoice_new_message(m_engine, input.utf8.constData(), unsigned(input.utf8.size()),
                                                  RHVoice_message_text, &params, &call);
    if (!message) {
        // Nothing it can say (only punctuation, say) is not a fault of the voice.
        const char *const *profiles = RHVoice_get_voice_profiles(m_engine);
        for (unsigned i = 0; profiles && i < RHVoice_get_number_of_voice_profiles(m_engine); ++i)
            if (voice.id.compare(QString::fromUtf8(profiles[i]), Qt::CaseInsensitive) == 0)
                return true;
        if (error)
            *error = QStringLiteral("Голос «%1» недоступен.").arg(voice.description);
        return false;
    }
    RHVoice_speak(message);
    RHVoice_delete_message(message);
    if (!call.stopped && endsParagraph(text)) {
        const std::vector<qint16> silence(size_t(qMax(1, voice.sampleRate) * kParagraphPauseMs / 1000), 0);
        sink(silence.data(), qsizetype(silence.size()));
    }
    return true;
}
