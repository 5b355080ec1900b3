// What every speech engine promises, checked on the fake and on each real
// engine alike: its voices, speech, events, Stop, rate, stress, the voice's
// dictionary and bad input.

#include "support/Engines.h"
#include "support/FakeSpeech.h"
#include "support/MemoryVoiceDictionary.h"

#include "reader/SentenceCursor.h"
#include "speech/LatinPassages.h"
#include "speech/SpVoice.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

struct Spoken
{
    std::vector<qint16> pcm;
    QList<SpeechEvent> events;
    bool ok = false;
    QString error;
};

Spoken speak(SpeechEngine &engine, const VoiceToken &voice, const QString &text, int rate = 0,
             qsizetype stopAfter = -1)
{
    Spoken s;
    const auto sink = [&](const qint16 *samples, qsizetype count) {
        s.pcm.insert(s.pcm.end(), samples, samples + count);
        return stopAfter < 0 || qsizetype(s.pcm.size()) < stopAfter;
    };
    const auto events = [&](const SpeechEvent &event) {
        s.events.append(event);
        return true;
    };
    s.ok = engine.synthesize(text, voice, rate, sink, events, &s.error);
    return s;
}

bool audible(const std::vector<qint16> &pcm)
{
    qsizetype loud = 0;
    for (const qint16 sample : pcm)
        loud += std::abs(int(sample)) > 500;
    return loud > qsizetype(pcm.size()) / 20;
}

} // namespace

// A missing engine or voice fails, but for RHVoice in a build made without
// its sources at hand.
#define USE_ENGINE()                                                                                         \
    do {                                                                                                     \
        if (!useEngine()) {                                                                                  \
            QFETCH(QString, engineName);                                                                     \
            QVERIFY2(engineName == u"rhvoice"_qs && !engines::rhvoiceExpected(),                             \
                     qPrintable(u"no Russian voice of the engine "_qs + engineName));                        \
            QSKIP("built without RHVoice");                                                                  \
        }                                                                                                    \
    } while (false)

namespace {

// A text already in the reader's positions.
struct CrLf
{
    QString s;
    qsizetype length() const { return s.size(); }
    QChar at(qsizetype i) const { return s.at(i); }
    QString mid(qsizetype start, qsizetype count) const { return s.mid(start, count); }
};

} // namespace

class TestEngineContract : public QObject
{
    Q_OBJECT

    std::shared_ptr<SpeechEngine> m_engine;
    VoiceToken m_voice;

    // The same text gives the same samples. espeak-ng carries a little of
    // its waveform's state from one text to the next within a process, so
    // its texts match to a few samples of length only.
    bool sameSpeech(const std::vector<qint16> &a, const std::vector<qint16> &b) const
    {
        if (m_engine->name() != u"eSpeak NG"_qs)
            return a == b;
        return std::abs(qsizetype(a.size()) - qsizetype(b.size())) < qsizetype(a.size()) / 500 + 50;
    }

    // Every test runs once per engine.
    void engineRows()
    {
        QTest::addColumn<QString>("engineName");
        for (const QString &name : engines::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Sets m_engine and m_voice; false when this build has no such engine.
    bool useEngine()
    {
        QFETCH(QString, engineName);
        QString why;
        m_engine = engines::make(engineName, &why);
        m_voice = m_engine ? engines::russianVoice(*m_engine) : VoiceToken{};
        return !m_voice.id.isEmpty();
    }

private slots:
    void listsRussianVoicesNamingTheEngine_data() { engineRows(); }
    void listsRussianVoicesNamingTheEngine()
    {
        USE_ENGINE();
        QList<VoiceToken> voices;
        QString error;
        QVERIFY2(m_engine->listVoices(&voices, &error), qPrintable(error));
        QVERIFY(voices.first().isRussian());
        for (const VoiceToken &voice : std::as_const(voices)) {
            QCOMPARE(voice.engine, m_engine->name());
            QVERIFY(voice.sampleRate >= 8000);
            QVERIFY2(voice.description.contains(m_engine->name()) || m_engine->name() == u"Fake"_qs,
                     qPrintable(voice.description));
        }
    }

    // What a voice says is its samples: the same text gives the same ones.
    void speaksTheSameSamplesEveryTime_data() { engineRows(); }
    void speaksTheSameSamplesEveryTime()
    {
        USE_ENGINE();
        const QString text = u"Мороз и солнце; день чудесный!"_qs;
        const Spoken first = speak(*m_engine, m_voice, text);
        const Spoken second = speak(*m_engine, m_voice, text);
        QVERIFY2(first.ok, qPrintable(first.error));
        QVERIFY(first.pcm.size() > size_t(m_voice.sampleRate)); // over a second
        QVERIFY(audible(first.pcm));
        QVERIFY(sameSpeech(first.pcm, second.pcm));
    }

    // Word events point at the words of the text, in order, and come no
    // later than their sound.
    void tellsWhereWordsBegin_data() { engineRows(); }
    void tellsWhereWordsBegin()
    {
        USE_ENGINE();
        QVERIFY(m_voice.capabilities.wordEvents);
        const QString text = u"Мороз и солнце, день чудесный."_qs;
        const Spoken s = speak(*m_engine, m_voice, text);
        QVERIFY2(s.ok, qPrintable(s.error));
        QList<qsizetype> starts;
        qint64 lastSample = -1;
        for (const SpeechEvent &e : s.events) {
            if (e.kind != SpeechEvent::Kind::Word)
                continue;
            starts << e.position;
            QVERIFY(e.sample >= lastSample && e.sample <= qint64(s.pcm.size()));
            lastSample = e.sample;
        }
        QCOMPARE(starts, (QList<qsizetype>{0, 6, 8, 16, 21}));
    }

    // A sink that says stop ends the synthesis at once, with nothing more
    // handed out, and the engine then speaks as new.
    void stopsAtOnce_data() { engineRows(); }
    void stopsAtOnce()
    {
        USE_ENGINE();
        QString text;
        for (int i = 0; i < 40; ++i)
            text += u"Это длинное предложение, которое говорится очень долго, "_qs;
        const Spoken cut = speak(*m_engine, m_voice, text + u'.', 0, 1);
        QVERIFY(cut.ok);
        QVERIFY(cut.pcm.size() < size_t(m_voice.sampleRate)); // one chunk, not the sentence
        const Spoken fresh = speak(*m_engine, m_voice, u"Да."_qs);
        QVERIFY(fresh.ok && audible(fresh.pcm));
        QVERIFY(sameSpeech(fresh.pcm, speak(*m_engine, m_voice, u"Да."_qs).pcm));
    }

    // The rate bar's ends are about the speeds the engine says it has.
    void rateSpansTheEnginesRange_data() { engineRows(); }
    void rateSpansTheEnginesRange()
    {
        USE_ENGINE();
        const QString text = u"Мой дядя самых честных правил, когда не в шутку занемог."_qs;
        const double normal = double(speak(*m_engine, m_voice, text, 0).pcm.size());
        const double slow = speak(*m_engine, m_voice, text, -10).pcm.size() / normal;
        const double fast = speak(*m_engine, m_voice, text, 10).pcm.size() / normal;
        const EngineCapabilities c = m_voice.capabilities;
        QVERIFY2(slow > 0.7 / c.slowest && slow < 1.3 / c.slowest, qPrintable(QString::number(slow)));
        QVERIFY2(fast > 0.7 / c.fastest && fast < 1.3 / c.fastest, qPrintable(QString::number(fast)));
        // The normal rate after a fast one is the normal rate again.
        const double again = speak(*m_engine, m_voice, text, 0).pcm.size() / normal;
        QVERIFY2(qAbs(again - 1) < 0.02, qPrintable(QString::number(again)));
    }

    // A stress mark moves the stress: «за́мок» and «замо́к» sound apart, and a
    // dictionary entry with a stress says what the mark says.
    void stressAndDictionaryChangeTheWord_data() { engineRows(); }
    void stressAndDictionaryChangeTheWord()
    {
        USE_ENGINE();
        const auto castle = speak(*m_engine, m_voice, u"Старый за\u0301мок."_qs).pcm;
        const auto lock = speak(*m_engine, m_voice, u"Старый замо\u0301к."_qs).pcm;
        QVERIFY(castle != lock);

        auto dictionary = std::make_shared<MemoryVoiceDictionary>();
        dictionary->setLines({u"замок :\t<замо+к> /i"_qs});
        MemoryAudioOutput out;
        SpVoice voice(m_engine, &out, dictionary);
        voice.setVoice(m_voice);
        voice.Speak(u"Старый замок."_qs, SVSFDefault);
        const QByteArray heard = out.pcm();
        const auto *samples = reinterpret_cast<const qint16 *>(heard.constData());
        QVERIFY(sameSpeech(std::vector<qint16>(samples, samples + heard.size() / 2), lock));
        QCOMPARE(out.sampleRate(), m_voice.sampleRate);
    }

    // A text made ahead is heard exactly as it would be without; a text made
    // ahead and then not spoken is dropped unheard.
    void madeAheadSoundsTheSame_data() { engineRows(); }
    void madeAheadSoundsTheSame()
    {
        USE_ENGINE();
        const QString first = u"Жила-была кошка."_qs;
        const QString second = u"Она любила молоко!"_qs;
        MemoryAudioOutput plain;
        {
            SpVoice v(m_engine, &plain);
            v.setVoice(m_voice);
            v.Speak(first, SVSFDefault);
            v.Speak(second, SVSFDefault);
        }
        MemoryAudioOutput ahead;
        {
            SpVoice v(m_engine, &ahead);
            v.setVoice(m_voice);
            v.Prepare(first);
            v.Speak(first, SVSFlagsAsync);
            v.Prepare(u"Этого никто не услышит."_qs);
            v.WaitUntilDone(-1);
            v.Speak(second, SVSFDefault);
        }
        QCOMPARE(ahead.utterances(), 2);
        const auto samples = [](const QByteArray &pcm) {
            const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
            return std::vector<qint16>(s, s + pcm.size() / 2);
        };
        QVERIFY(sameSpeech(samples(plain.pcm()), samples(ahead.pcm())));
    }

    // What the voice hears of a printed heading is what a reader says:
    // «Глава IV» sounds as «Глава четвёртая» read as printed.
    void readsAsAReaderSays_data() { engineRows(); }
    void readsAsAReaderSays()
    {
        USE_ENGINE();
        MemoryAudioOutput printed;
        MemoryAudioOutput spelled;
        {
            SpVoice v(m_engine, &printed);
            v.setVoice(m_voice);
            v.Speak(u"Глава IV"_qs, SVSFDefault);
        }
        {
            SpVoice v(m_engine, &spelled);
            v.setVoice(m_voice);
            v.setFrontEnd(false);
            v.Speak(u"Глава четвёртая"_qs, SVSFDefault);
        }
        const auto samples = [](const QByteArray &pcm) {
            const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
            return std::vector<qint16>(s, s + pcm.size() / 2);
        };
        QVERIFY(!printed.pcm().isEmpty());
        QVERIFY(sameSpeech(samples(printed.pcm()), samples(spelled.pcm())));
    }

    // A passage in another language is said by the engine's voice of that
    // language, at the same rate, when it has one: the sentence sounds as its
    // pieces said one after another, each by the voice of its language, not
    // as the Russian voice reads it all by English rules. An engine without
    // such a voice reads it in its Russian voice as printed.
    void saysPassagesInTheirLanguage_data()
    {
        QTest::addColumn<QString>("engineName");
        QTest::addColumn<QStringList>("pieces"); // «fr:» before a passage
        QTest::addColumn<int>("rate");
        for (const QString &name : engines::names()) {
            const auto row = [&](const char *what, const QStringList &pieces, int rate) {
                QTest::newRow(qPrintable(name + u' ' + QLatin1String(what))) << name << pieces << rate;
            };
            row("French", {u"fr:Mais c'est la vie, mon cher."_qs}, 0);
            row("French, fast", {u"fr:Mais c'est la vie, mon cher."_qs}, 8);
            row("English", {u"en:Oh, yes, yes, my lord!"_qs}, 0);
            row("German, slow", {u"de:Ich liebe dich nicht."_qs}, -5);
            row("in a Russian sentence", {u"Он сказал: "_qs, u"fr:c'est la vie,"_qs, u" и ушёл."_qs}, 0);
            row("two languages", {u"Она ответила: "_qs, u"en:Yes, my lord."_qs, u" А он: "_qs, u"fr:Mon Dieu!"_qs}, 3);
        }
    }
    void saysPassagesInTheirLanguage()
    {
        QFETCH(QStringList, pieces);
        QFETCH(int, rate);
        USE_ENGINE();
        QString text;
        for (const QString &piece : std::as_const(pieces))
            text += piece.size() > 3 && piece[2] == u':' ? piece.sliced(3) : piece;
        const auto heard = [&](bool frontEnd) {
            MemoryAudioOutput out;
            SpVoice v(m_engine, &out);
            v.setVoice(m_voice);
            v.setRate(rate);
            v.setFrontEnd(frontEnd);
            v.Speak(text, SVSFDefault);
            const QByteArray pcm = out.pcm();
            const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
            return std::vector<qint16>(samples, samples + pcm.size() / 2);
        };
        const Spoken before = speak(*m_engine, m_voice, u"Да, это он."_qs);
        const std::vector<qint16> said = heard(true);
        const std::vector<qint16> asPrinted = heard(false);
        QVERIFY(audible(said));
        QList<VoiceToken> voices;
        QString error;
        QVERIFY2(m_engine->listVoices(&voices, &error), qPrintable(error));
        std::vector<qint16> byTheirVoices;
        bool anyOther = false;
        for (const QString &piece : std::as_const(pieces)) {
            const QString language = piece.size() > 3 && piece[2] == u':' ? piece.first(2) : QString();
            VoiceToken voice = m_voice;
            if (!language.isEmpty() && m_voice.capabilities.languages.contains(language)) {
                // The language's main voice, named by its code.
                const auto own = std::find_if(voices.cbegin(), voices.cend(), [&](const VoiceToken &v) {
                    return v.id.section(u'/', -1) == language;
                });
                QVERIFY(own != voices.cend());
                voice = *own;
                anyOther = true;
            }
            const Spoken s = speak(*m_engine, voice, language.isEmpty() ? piece : piece.sliced(3), rate);
            QVERIFY2(s.ok, qPrintable(s.error));
            byTheirVoices.insert(byTheirVoices.end(), s.pcm.begin(), s.pcm.end());
        }
        if (!anyOther) {
            QVERIFY(sameSpeech(said, asPrinted));
        } else {
            // espeak-ng's voices of other languages carry more of what was
            // said before them than its Russian voice: the same text by the
            // same voice matches to a couple of hundredths of its length; the
            // Russian voice reading it by English rules is further off.
            const auto within = [](const std::vector<qint16> &a, const std::vector<qint16> &b, double share) {
                return double(std::abs(qsizetype(a.size()) - qsizetype(b.size()))) <= share * double(b.size()) + 50;
            };
            const QString sizes = QStringLiteral("%1 samples, %2 by the pieces' voices, %3 as printed")
                                      .arg(said.size()).arg(byTheirVoices.size()).arg(asPrinted.size());
            QVERIFY2(within(said, byTheirVoices, 0.025), qPrintable(sizes));
            QVERIFY2(!within(asPrinted, byTheirVoices, 0.06), qPrintable(sizes));
        }
        // The Russian voice is the engine's voice again after it.
        // The Russian voice is the engine's voice again after it (to a few
        // hundredths: the first text after another voice carries a little of it).
        const Spoken after = speak(*m_engine, m_voice, u"Да, это он."_qs);
        QVERIFY2(std::abs(qsizetype(after.pcm.size()) - qsizetype(before.pcm.size())) <= qsizetype(before.pcm.size()) / 15,
                 qPrintable(QStringLiteral("%1 samples before, %2 after").arg(before.pcm.size()).arg(after.pcm.size())));
    }

    // Word events of a sentence with a passage point at its words, the
    // passage's words too, in the text the engine is given.
    void tellsWhereWordsOfAPassageBegin_data() { engineRows(); }
    void tellsWhereWordsOfAPassageBegin()
    {
        USE_ENGINE();
        const QString text = latinpassages::marked(u"Он сказал: la vie est belle, и ушёл."_qs, m_voice.capabilities.languages);
        const Spoken s = speak(*m_engine, m_voice, text);
        QVERIFY2(s.ok, qPrintable(s.error));
        QList<qsizetype> expected;
        qsizetype from = 0;
        for (const QString &word : {u"Он"_qs, u"сказал"_qs, u"la"_qs, u"vie"_qs, u"est"_qs, u"belle"_qs, u"и"_qs, u"ушёл"_qs}) {
            from = text.indexOf(word, from);
            expected << from;
            from += word.size();
        }
        QList<qsizetype> starts;
        for (const SpeechEvent &e : s.events)
            if (e.kind == SpeechEvent::Kind::Word)
                starts << e.position;
        QCOMPARE(starts, expected);
    }

    // RHVoice has no voice of another language beside its Russian ones: a
    // passage marked for one is read by the Russian voice, the marks and
    // the language's code unsaid.
    void passageWithoutItsVoiceIsReadAsPrinted()
    {
        QString why;
        const auto engine = engines::make(u"rhvoice"_qs, &why);
        const VoiceToken voice = engine ? engines::russianVoice(*engine) : VoiceToken{};
        if (voice.id.isEmpty()) {
            QVERIFY2(!engines::rhvoiceExpected(), "no Russian voice of RHVoice");
            QSKIP("built without RHVoice");
        }
        const QString plain = u"Он сказал: c'est la vie, и ушёл."_qs;
        const QString marked = u"Он сказал: \uE002fr\uE003c'est la vie,\uE004 и ушёл."_qs;
        const Spoken a = speak(*engine, voice, plain);
        const Spoken b = speak(*engine, voice, marked);
        QVERIFY(a.ok && b.ok && audible(a.pcm));
        QVERIFY(a.pcm == b.pcm);
    }

    // A heading is followed by a pause a listener hears as one: longer than
    // the pause after a sentence's full stop.
    void headingIsFollowedByAPause_data() { engineRows(); }
    void headingIsFollowedByAPause()
    {
        USE_ENGINE();
        QFETCH(QString, engineName);
        if (engineName == u"fake"_qs)
            QSKIP("the fake engine makes no pauses");
        const QString book = u"Глава вторая\r\nДа."_qs;
        const sentences::Step heading = sentences::examine(CrLf{book}, {0, 14}, {{u"Глава вторая"_qs, 1, 0}});
        QCOMPARE(heading.kind, sentences::Step::Kind::Sentence);
        const auto trailingSilenceMs = [&](const QString &text) {
            MemoryAudioOutput out;
            SpVoice v(m_engine, &out);
            v.setVoice(m_voice);
            v.Speak(text, SVSFDefault);
            const QByteArray pcm = out.pcm();
            const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
            qsizetype quiet = pcm.size() / 2;
            while (quiet > 0 && std::abs(samples[quiet - 1]) < 300)
                --quiet;
            return (pcm.size() / 2 - quiet) * 1000 / qMax(1, out.sampleRate());
        };
        const qint64 afterHeading = trailingSilenceMs(heading.spoken);
        const qint64 afterSentence = trailingSilenceMs(u"Глава вторая."_qs);
        QVERIFY2(afterHeading >= afterSentence + 150,
                 qPrintable(QStringLiteral("%1 ms after the heading, %2 ms after a sentence").arg(afterHeading).arg(afterSentence)));
    }

    // Odd text never crashes or hangs a voice; what can be said is said.
    void badInputIsSpokenOrSkipped_data()
    {
        QTest::addColumn<QString>("engineName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sounds");
        const QString longWord = QString(5000, u'ы');
        QString unpunctuated;
        for (int i = 0; i < 20000; ++i)
            unpunctuated += u"слово "_qs;
        for (const QString &name : engines::names()) {
            const auto row = [&](const char *what, const QString &text, bool sounds) {
                QTest::newRow(qPrintable(name + u' ' + QLatin1String(what))) << name << text << sounds;
            };
            row("empty", QString(), false);
            row("blanks", u"  \r\n\t "_qs, false);
            row("lone surrogate", u"Да"_qs + QChar(0xD800) + u" нет."_qs, true);
            row("controls", u"Один\u0001два\u0007три\u007fчетыре."_qs, true);
            row("plus", u"Два+два, +пять, C++."_qs, true);
            row("long word", longWord, true);
            row("no punctuation", unpunctuated, true);
            row("markup", u"<speak><mark name=\"x\"/>Привет &amp; пока</speak>"_qs, true);
            row("only punctuation", u"...!?"_qs, false);
        }
    }
    void badInputIsSpokenOrSkipped()
    {
        QFETCH(QString, text);
        QFETCH(bool, sounds);
        USE_ENGINE();
        // A few seconds are enough to know it speaks.
        const qsizetype enough = 3 * m_voice.sampleRate;
        const Spoken s = speak(*m_engine, m_voice, text, 0, enough);
        QVERIFY2(s.ok, qPrintable(s.error));
        if (sounds)
            QVERIFY(audible(s.pcm));
    }
};

QTEST_GUILESS_MAIN(TestEngineContract)
#include "tst_engine_contract.moc"
