#include "speech/EspeakEngine.h"

#include "speech/EspeakMarkup.h"
#include "speech/VoiceDictionary.h"

#include <espeak-ng/speak_lib.h>

#include <QObject>

#include <cmath>
#include <vector>

namespace {

// The synthesis callback is a plain function; the call in progress is
// reached through this pointer, guarded by the engine's mutex.
struct Call
{
    const SpeechEngine::PcmSink *sink = nullptr;
    const SpeechEngine::EventSink *events = nullptr;
    // UTF-16 offset of each code point of the text, for its events; empty
    // when the text went in as phonemes and positions mean nothing.
    std::vector<qsizetype> offsets;
    int sampleRate = 22050;
    qint64 samples = 0;
    qint64 start = 0; // the samples before the piece of text now said
    bool stopped = false;
};
Call *g_call = nullptr;

bool passEvents(Call &call, const espeak_EVENT *event)
{
    if (!call.events || !*call.events || call.offsets.empty())
        return true;
    for (; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        if (event->type != espeakEVENT_WORD && event->type != espeakEVENT_SENTENCE)
            continue;
        // After a piece said in a voice of its own the engine tells of a
        // word of no letters where it ends.
        if (event->type == espeakEVENT_WORD && event->length <= 0)
            continue;
        const qsizetype last = qsizetype(call.offsets.size()) - 1;
        const qsizetype from = qBound(qsizetype(0), qsizetype(event->text_position) - 1, last);
        const qsizetype to = qBound(from, from + qsizetype(qMax(0, event->length)), last);
        SpeechEvent e;
        e.kind = event->type == espeakEVENT_WORD ? SpeechEvent::Kind::Word : SpeechEvent::Kind::Sentence;
        e.position = call.offsets[size_t(from)];
        e.length = event->type == espeakEVENT_WORD ? call.offsets[size_t(to)] - e.position : 0;
        e.sample = qMax(call.samples, call.start + qint64(event->audio_position) * call.sampleRate / 1000);
        if (!(*call.events)(e))
            return false;
    }
    return true;
}

int synthCallback(short *wav, int count, espeak_EVENT *events)
{
    if (!g_call)
        return 0;
    Call &call = *g_call;
    if (!passEvents(call, events) || (wav && count > 0 && !(*call.sink)(wav, count))) {
        call.stopped = true;
        return 1;
    }
    if (wav && count > 0)
        call.samples += count;
    return 0;
}

// Code points to UTF-16 offsets, with one past the end.
std::vector<qsizetype> codePointOffsets(const QString &text)
{
    std::vector<qsizetype> offsets;
    offsets.reserve(size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        offsets.push_back(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    offsets.push_back(text.size());
    return offsets;
}

QString genderName(unsigned char g)
{
    switch (g) {
    case 1: return QStringLiteral("Male");
    case 2: return QStringLiteral("Female");
    default: return {};
    }
}

// espeak's languages field: a priority byte, a NUL-terminated name, repeated.
QString primaryLanguage(const char *languages)
{
    if (!languages || !languages[0])
        return {};
    return QString::fromUtf8(languages + 1);
}

} // namespace

EspeakEngine::~EspeakEngine()
{
    std::lock_guard lock(m_mutex);
    if (m_sampleRate > 0)
        espeak_Terminate();
}

bool EspeakEngine::ensureInitialized(QString *error)
{
    if (m_sampleRate > 0)
        return true;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        if (error)
            *error = QStringLiteral("Синтезатор речи espeak-ng не запускается: не найдены его голосовые данные "
                                    "(пакет espeak-ng-data).");
        return false;
    }
    m_sampleRate = rate;
    espeak_SetSynthCallback(synthCallback);
    m_started = true;
    return true;
}

bool EspeakEngine::start(QString *error)
{
    // Once started, asking again must not wait for an utterance being made.
    if (m_started)
        return true;
    std::lock_guard lock(m_mutex);
    return ensureInitialized(error);
}

QString EspeakEngine::name() const
{
    return QStringLiteral("eSpeak NG");
}

EngineCapabilities EspeakEngine::capabilities() const
{
    EngineCapabilities c;
    c.phonemes = true;
    c.wordEvents = true;
    c.sentenceEvents = true;
    // Below its slowest words per minute the engine stretches the pauses
    // between words: measured, the bar's slow end is over four times slower.
    c.slowest = 0.23;
    c.fastest = 3.0;
    // Measured on recordings of two Russian books (12,000 characters of
    // «Каштанка» and «Капитанская дочка»): the Russian voice says 17.4
    // characters a second at rate 0; below -7 the engine is slowed by
    // longer pauses, which the speeds between count.
    c.charactersPerSecond = 17.4;
    c.measuredSpeeds = {0.231, 0.602, 1.0, 1.543, 2.964};
    return c;
}

int EspeakEngine::sampleRate() const
{
    return m_sampleRate > 0 ? m_sampleRate : 22050;
}

int EspeakEngine::wordsPerMinute(int rate)
{
    rate = qBound(-10, rate, 10);
    return int(std::lround(espeakRATE_NORMAL * std::pow(3.0, rate / 10.0)));
}

bool EspeakEngine::listVoices(QList<VoiceToken> *voices, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (!ensureInitialized(error))
        return false;
    const espeak_VOICE **list = espeak_ListVoices(nullptr);
    QList<VoiceToken> russian;
    QList<VoiceToken> others;
    // The languages of passages a Russian voice hands to a voice of their
    // own: the language's main voice, the one named by its code.
    QStringList passageLanguages;
    for (int i = 0; list && list[i]; ++i) {
        const QString id = QString::fromUtf8(list[i]->identifier ? list[i]->identifier : "");
        for (const QString &code : {u"en"_qs, u"fr"_qs, u"de"_qs})
            if (id.section(u'/', -1) == code && !passageLanguages.contains(code))
                passageLanguages << code;
    }
    for (int i = 0; list && list[i]; ++i) {
        const espeak_VOICE *v = list[i];
        VoiceToken t;
        t.id = QString::fromUtf8(v->identifier ? v->identifier : v->name);
        t.engine = name();
        t.description = QStringLiteral("%1 — %2").arg(QString::fromUtf8(v->name), t.engine);
        t.sampleRate = m_sampleRate;
        t.capabilities = capabilities();
        if (t.id == u"zle/ru-LV")
            t.capabilities.charactersPerSecond = 16.9;
        t.attributes.insert(QStringLiteral("Name"), QString::fromUtf8(v->name));
        t.attributes.insert(QStringLiteral("Vendor"), QStringLiteral("eSpeak NG"));
        if (v->age)
            t.attributes.insert(QStringLiteral("Age"), QString::number(v->age));
        const QString gender = genderName(v->gender);
        if (!gender.isEmpty())
            t.attributes.insert(QStringLiteral("Gender"), gender);
        const QString language = primaryLanguage(v->languages);
        if (!language.isEmpty())
            t.attributes.insert(QStringLiteral("Language"), language);
        if (t.isRussian())
            t.capabilities.languages = passageLanguages;
        // The program's texts are Russian: its voices come first.
        (t.isRussian() ? russian : others).append(t);
    }
    *voices = russian + others;
    return true;
}

bool EspeakEngine::useVoice(const QString &id, int rate)
{
    if (!id.isEmpty() && id != m_currentVoice) {
        if (espeak_SetVoiceByName(id.toUtf8().constData()) != EE_OK)
            return false;
        m_currentVoice = id;
    }
    // Below its slowest rate the engine gets slower by longer pauses between words.
    const int wpm = wordsPerMinute(rate);
    const int slowest = espeakRATE_MINIMUM;
    espeak_SetParameter(espeakRATE, qMax(wpm, slowest), 0);
    const int gap = wpm < slowest ? (60000 / wpm - 60000 / slowest) / 10 : 0;
    espeak_SetParameter(espeakWORDGAP, gap, 0);
    return true;
}

bool EspeakEngine::synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                              const EventSink &events, QString *error)
{
    std::lock_guard lock(m_mutex);
    if (!ensureInitialized(error))
        return false;
    Call call;
    call.sink = &sink;
    call.events = &events;
    call.sampleRate = sampleRate();
    // A passage in another language is said by the voice of its language at
    // the same rate, as an utterance of its own between the voice's.
    const QList<espeakmarkup::Piece> pieces = voice.isRussian()
        ? espeakmarkup::languagePieces(text)
        : QList<espeakmarkup::Piece>{{0, text.size(), QString()}};
    for (qsizetype i = 0; i < pieces.size() && !call.stopped; ++i) {
        const espeakmarkup::Piece &piece = pieces[i];
        const bool own = piece.language.isEmpty();
        if (!useVoice(own ? voice.id : piece.language, rate)) {
            if (own || !useVoice(voice.id, rate)) {
                if (error)
                    *error = QStringLiteral("Голос «%1» недоступен.").arg(voice.description);
                return false;
            }
        }
        const QString part = piece.to - piece.from == text.size() ? text : text.sliced(piece.from, piece.to - piece.from);
        // ENDPAUSE keeps the pause after a sentence, so that sentences spoken
        // one by one sound like continuous speech; a piece that ends with its
        // punctuation gets that mark's pause, one that does not runs on.
        unsigned flags = espeakCHARS_UTF8;
        if (i + 1 == pieces.size() || piece.endsClause)
            flags |= espeakENDPAUSE;
        // A text without marks goes in as it is; marks exist only for the
        // Russian voices.
        QByteArray utf8;
        call.offsets.clear();
        if (own && espeakmarkup::hasMarks(part) && voice.isRussian()) {
            utf8 = espeakmarkup::toEspeakInput(part, [this](const QString &word) { return phonemeTokens(word); })
                       .toUtf8();
            flags |= espeakPHONEMES;
        } else {
            utf8 = part.toUtf8();
            if (events) {
                call.offsets = codePointOffsets(part);
                for (qsizetype &offset : call.offsets)
                    offset += piece.from;
            }
        }
        call.start = call.samples;
        g_call = &call;
        const espeak_ERROR result = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER,
                                                 0, flags, nullptr, nullptr);
        g_call = nullptr;
        if (result != EE_OK && !call.stopped) {
            if (error)
                *error = QStringLiteral("Синтезатор речи не смог произнести текст (ошибка %1).").arg(int(result));
            return false;
        }
    }
    return true;
}

QStringList EspeakEngine::phonemeTokens(const QString &word)
{
    // Called during synthesize, with the lock held and the voice set.
    const QByteArray utf8 = word.toUtf8();
    const void *text = utf8.constData();
    QStringList tokens;
    while (text) {
        const char *phonemes = espeak_TextToPhonemes(&text, espeakCHARS_UTF8, int('|') << 8);
        if (!phonemes)
            break;
        tokens += QString::fromUtf8(phonemes).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    }
    return tokens;
}
