// The real voice with its exception file: what espeak-ng actually says
// (its PCM and its phoneme events) before and after a dictionary is saved.

#include "support/FakeSpeech.h"
#include "dictionary/DictionaryFile.h"
#include "speech/EspeakEngine.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/Cp1251.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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
    std::shared_ptr<EspeakEngine> m_engine = std::make_shared<EspeakEngine>(true);
    std::shared_ptr<ExceptionFile> m_file;
    VoiceToken m_russian;

    Spoken say(const QString &text, bool withDictionary = true)
    {
        MemoryAudioOutput out;
        SpVoice voice(m_engine, &out, withDictionary ? m_file : nullptr);
        voice.setVoice(m_russian);
        voice.Speak(text, SVSFlagsAsync);
        if (!voice.WaitUntilDone(20000))
            qFatal("speech did not end");
        return {out.pcm(), m_engine->lastPhonemes()};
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
        QList<VoiceToken> voices;
        QString error;
        QVERIFY2(m_engine->listVoices(&voices, &error), qPrintable(error));
        m_russian = voices.value(0);
        QVERIFY(VoiceDictionary::isRussian(m_russian));
    }

    void init() { QFile::remove(m_file->path()); }

    void probe()
    {
        qDebug() << say(u"Старый замок стоял на горе"_qs).phonemes;
        qDebug() << say(u"за́мок"_qs).phonemes;
        qDebug() << say(u"замо́к"_qs).phonemes;
    }
};

QTEST_GUILESS_MAIN(TestVoiceDictionaryEspeak)
#include "tst_voicedictionary_espeak.moc"
