// The real voice with its exception file: what espeak-ng actually says
// (its PCM and its phoneme events) before and after a dictionary is saved.

#include "support/FakeSpeech.h"
#include "support/TestFiles.h"
#include "dictionary/DictionaryFile.h"
#include "speech/EspeakEngine.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/Cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <espeak-ng/speak_lib.h>

#include <cstdlib>

namespace {

struct Spoken
{
    QByteArray pcm;
    QStringList phonemes;
};

} // namespace

class TestVoiceDictionaryEspeak : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::shared_ptr<ExceptionFile> m_file;

    // espeak-ng carries some of its state (the pitch's flutter) from one
    // utterance to the next, even across a new start in the same process; so
    // each utterance is said by a fresh run of this program, where the same
    // input gives the same PCM, byte for byte.
    Spoken say(const QString &text, bool withDictionary = true) { return say(text, withDictionary ? "1" : "0"); }
    Spoken say(const QString &text, const char *how)
    {
        Spoken spoken;
        const QString failure = trySay(text, how, &spoken);
        if (!failure.isEmpty())
            qFatal("the voice did not speak: %s", qPrintable(failure));
        return spoken;
    }
    // What went wrong, a crash included; empty when the voice spoke.
    static QString trySay(const QString &text, const char *how, Spoken *spoken)
    {
        QTemporaryDir out;
        const QString pcm = out.filePath(u"pcm"_qs);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--say"_qs, text, QString::fromLatin1(how), pcm});
        if (!child.waitForFinished(60000))
            return u"no end in 60 s"_qs;
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return u"%1 %2: %3"_qs.arg(child.exitStatus() == QProcess::CrashExit ? u"crashed"_qs : u"exit"_qs)
                .arg(child.exitCode()).arg(QString::fromLocal8Bit(child.readAllStandardError()));
        *spoken = {testfiles::read(pcm),
                   QString::fromUtf8(testfiles::read(pcm + u".phonemes"_qs)).split(u' ', Qt::SkipEmptyParts)};
        return {};
    }

    // The dictionary tab's save: header, then the lines, in cp1251.
    void save(const QStringList &lines)
    {
        QList<QByteArray> bytes;
        for (const QString &line : lines)
            bytes.append(cp1251::encode(line));
        dictionary::writeDictionaryFile(m_file->path(), bytes);
    }

    // The vowels of what was said, e.g. {"A", "V"} for a word stressed first.
    static QStringList vowels(const QStringList &phonemes)
    {
        QStringList out;
        for (const QString &p : phonemes)
            if (!p.isEmpty() && QStringView(u"aAoeEiIyuUV@8").contains(p.front()) && p != u"@-")
                out << p;
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QDir().mkpath(ExceptionFile::dataFolder()));
        m_file = std::make_shared<ExceptionFile>();
        QCOMPARE(m_file->path(), m_home.path() + u"/vilmeru/exc_rus.txt"_qs);
    }

    void init() { QFile::remove(m_file->path()); }

    // The sentence changes where the saved entry matches, and only there.
    void savedEntryChangesTheSentence()
    {
        const QString sentence = u"Старый замок стоял на горе"_qs;
        const QString longer = u"Ткань может замокнуть"_qs;
        const Spoken before = say(sentence);
        const Spoken longerBefore = say(longer);
        QVERIFY(before.phonemes.join(u' ').contains(u"z a m o k"_qs));

        save({u"замок :\t<за+мок> /i"_qs});
        const Spoken after = say(sentence);
        QVERIFY(after.pcm != before.pcm);
        QStringList expected = before.phonemes;
        const qsizetype at = expected.join(u' ').indexOf(u"z a m o k"_qs);
        QVERIFY(at >= 0);
        QCOMPARE(after.phonemes.join(u' '),
                 before.phonemes.join(u' ').replace(at, 9, u"z A m V k"_qs));
        QCOMPARE(say(longer).pcm, longerBefore.pcm);

        // Removed again: the voice is back to its own reading.
        save({});
        QCOMPARE(say(sentence).pcm, before.pcm);
    }

    void letterCase_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("changes");
        QTest::newRow("/i, other case") << u"замок :\t<за+мок> /i"_qs << u"Замок стоял"_qs << true;
        QTest::newRow("exact, same case") << u"Замок :\t<за+мок>"_qs << u"Замок стоял"_qs << true;
        QTest::newRow("exact, other case") << u"Замок :\t<за+мок>"_qs << u"замок стоял"_qs << false;
    }

    void letterCase()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(bool, changes);
        save({line});
        QCOMPARE(say(text).pcm != say(text, false).pcm, changes);
    }

    void twoWordException()
    {
        save({u"на горе :\t<на## гор+е> /i"_qs});
        // Stress on the last syllable, not on the first as espeak-ng has it.
        const Spoken hill = say(u"Старый замок стоял на горе"_qs);
        const Spoken grief = say(u"Старый замок стоял на горе"_qs, false);
        QVERIFY2(hill.phonemes.join(u' ').endsWith(u"n @ g a r ; e _: _"_qs), qPrintable(hill.phonemes.join(u' ')));
        QVERIFY2(grief.phonemes.join(u' ').endsWith(u"n @ g o r ; i _: _"_qs), qPrintable(grief.phonemes.join(u' ')));
        QVERIFY(hill.pcm != grief.pcm);
        // One of its words alone is no match.
        QCOMPARE(say(u"Горе не беда"_qs).pcm, say(u"Горе не беда"_qs, false).pcm);
    }

    void phonemeCodes()
    {
        save({u"замок :\t[z'AmVk] /i"_qs});
        const Spoken codes = say(u"Старый замок"_qs);
        QVERIFY2(codes.phonemes.join(u' ').contains(u"z A m V k"_qs), qPrintable(codes.phonemes.join(u' ')));
        // The same as the stress mark put on the first syllable.
        QCOMPARE(codes.pcm, say(u"Старый за\u0301мок"_qs, false).pcm);
    }

    void stressMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("vowels");
        QTest::newRow("first syllable") << u"за\u0301мок"_qs << QStringList{u"A"_qs, u"V"_qs};
        QTest::newRow("second syllable") << u"замо\u0301к"_qs << QStringList{u"a"_qs, u"o"_qs};
        QTest::newRow("milk, on the first") << u"мо\u0301локо"_qs << QStringList{u"o"_qs, u"V"_qs, u"V"_qs};
        QTest::newRow("shore, on the last") << u"берё\u0301г"_qs << QStringList{u"i"_qs, u"8"_qs};
        QTest::newRow("within a sentence")
            << u"Он вошёл в за\u0301мок"_qs << QStringList{u"o"_qs, u"V"_qs, u"o"_qs, u"A"_qs, u"V"_qs};
    }

    // What espeak-ng actually said: the marked vowel full, the others reduced.
    void stressMarks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, vowels);
        QCOMPARE(TestVoiceDictionaryEspeak::vowels(say(text, false).phonemes), vowels);
    }

    // The two ways of writing the word's entry say two words.
    void plusInAPronunciation()
    {
        save({u"замок :\t<за+мок> /i"_qs});
        const Spoken castle = say(u"замок"_qs);
        QCOMPARE(vowels(castle.phonemes), (QStringList{u"A"_qs, u"V"_qs}));
        save({u"замок :\t<зам+ок> /i"_qs});
        const Spoken lock = say(u"замок"_qs);
        QCOMPARE(vowels(lock.phonemes), (QStringList{u"a"_qs, u"o"_qs}));
        QVERIFY(castle.pcm != lock.pcm);
        // The stress espeak-ng gives the word itself: the same sound.
        QCOMPARE(lock.pcm, say(u"замок"_qs, false).pcm);
    }

    // Phoneme strings longer than espeak-ng takes overrun its buffers and
    // crash it; whatever the book or the dictionary holds, the voice speaks.
    void longPhonemeStrings_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain"); // what it is said as, if not empty
        QString shout = u"А\u0301"_qs;
        for (int i = 1; i < 900; ++i)
            shout += u"-а"_qs;
        QString stressedLong = u"Громкий "_qs;
        for (int i = 0; i < 60; ++i)
            stressedLong += u"ра\u0301з"_qs;
        QTest::newRow("stressed shout of 900 letters") << QStringList() << shout << QString();
        QTest::newRow("stressed word of 180 letters") << QStringList() << stressedLong << QString();
        QTest::newRow("entry of 353 vowel codes")
            << QStringList{u"крик :\t["_qs + QString(353, u'a') + u"] /i"_qs} << u"Крик"_qs << u"Крик"_qs;
        QTest::newRow("stressed entry of 900 letters")
            << QStringList{u"крик :\t<+"_qs + QString(900, u'а') + u"> /i"_qs} << u"Крик"_qs << QString(900, u'а');
    }

    void longPhonemeStrings()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QFETCH(QString, plain);
        save(lines);
        Spoken spoken;
        const QString failure = trySay(text, "1", &spoken);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(spoken.pcm.size() > 2000);
        if (!plain.isEmpty())
            QCOMPARE(spoken.pcm, say(plain, false).pcm);
    }

    // Text without exceptions and without marks: the same PCM, byte for byte,
    // as before the voice had a dictionary, a large dictionary in force.
    void plainTextUnchanged()
    {
        QStringList lines;
        for (int i = 0; i < 2000; ++i)
            lines << u"слово%1 :\t<сл+ово> /i"_qs.arg(i);
        lines << u"замок :\t<за+мок> /i"_qs;
        save(lines);
        for (const QString &text : {u"Мороз и солнце; день чудесный"_qs,
                                    u"Ещё ты дремлешь, друг прелестный — пора, красавица, проснись"_qs,
                                    u"Текст [[в скобках]] и 12 345 цифр"_qs}) {
            const Spoken with = say(text);
            QVERIFY(!with.pcm.isEmpty());
            QCOMPARE(with.pcm, say(text, "raw").pcm);
        }
    }
};

// The program's synthesis as it was before the voice had a dictionary:
// libespeak-ng called directly, at its normal rate.
QByteArray rawEspeak(const QString &text, const QString &voiceId)
{
    static QByteArray pcm;
    espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, espeakINITIALIZE_DONT_EXIT);
    espeak_SetSynthCallback([](short *wav, int count, espeak_EVENT *) {
        if (wav && count > 0)
            pcm.append(reinterpret_cast<const char *>(wav), qsizetype(count) * 2);
        return 0;
    });
    espeak_SetVoiceByName(voiceId.toUtf8().constData());
    espeak_SetParameter(espeakRATE, espeakRATE_NORMAL, 0);
    espeak_SetParameter(espeakWORDGAP, 0, 0);
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE,
                 nullptr, nullptr);
    return pcm;
}

// What espeak-ng said, phoneme by phoneme, while the program's engine spoke.
// The phonemes come from espeak-ng's own events: the library is started
// again with them on, after the engine has started it, and its one synthesis
// callback is taken over (the engine's sink gets no audio; the PCM is the
// same, taken here).
struct Listener
{
    static inline QByteArray pcm;
    static inline QStringList phonemes;

    static bool listen()
    {
        if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr,
                              espeakINITIALIZE_DONT_EXIT | espeakINITIALIZE_PHONEME_EVENTS) <= 0)
            return false;
        espeak_SetSynthCallback([](short *wav, int count, espeak_EVENT *events) {
            for (espeak_EVENT *e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e)
                if (e->type == espeakEVENT_PHONEME)
                    phonemes << QString::fromUtf8(e->id.string, int(qstrnlen(e->id.string, sizeof e->id.string)));
            if (wav && count > 0)
                pcm.append(reinterpret_cast<const char *>(wav), qsizetype(count) * 2);
            return 0;
        });
        return true;
    }
};

// "--say TEXT 1|0|raw FILE": the first Russian voice says TEXT, with or
// without its exception file, or straight through libespeak-ng, into FILE
// (PCM) and FILE.phonemes (what it said).
int sayOnce(const QString &text, const QByteArray &how, const QString &file)
{
    const bool withDictionary = how == "1";
    // The engine's id of the first Russian voice, as the voice list gives it.
    if (how == "raw")
        return testfiles::write(file, rawEspeak(text, u"zle/ru"_qs)) ? 0 : 4;
    auto engine = std::make_shared<EspeakEngine>();
    QList<VoiceToken> voices;
    QString error;
    if (!engine->listVoices(&voices, &error) || voices.isEmpty() || !voices.first().isRussian())
        return 2;
    if (voices.first().id != u"zle/ru"_qs)
        return 5;
    if (!engine->start(&error) || !Listener::listen())
        return 6;
    MemoryAudioOutput out;
    SpVoice voice(engine, &out, withDictionary ? std::make_shared<ExceptionFile>() : nullptr);
    voice.setVoice(voices.first());
    voice.Speak(text, SVSFlagsAsync);
    if (!voice.WaitUntilDone(60000))
        return 3;
    const bool written = testfiles::write(file, Listener::pcm)
        && testfiles::write(file + u".phonemes"_qs, Listener::phonemes.join(u' ').toUtf8());
    // Started twice, the library waits at its end for a thread that never
    // ends; this child has said what it had to.
    std::_Exit(written ? 0 : 4);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--say") == 0)
        return sayOnce(QString::fromUtf8(argv[2]), QByteArray(argv[3]), QString::fromUtf8(argv[4]));
    TestVoiceDictionaryEspeak test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_voicedictionary_espeak.moc"
