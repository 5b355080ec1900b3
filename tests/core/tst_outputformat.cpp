// The recording asks its output format, not MP3: the target's and the
// parts' ending, the working files, the bit rates offered, the tagging.
#include "support/FakeFormat.h"
#include "support/FakeSpeech.h"
#include "support/TestFiles.h"

#include "base/AppError.h"
#include "recorder/PartNaming.h"
#include "recorder/RecordingSession.h"
#include "speech/SpVoice.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace recorder;

class TestOutputFormat : public QObject
{
    Q_OBJECT

private slots:
    void targetTakesTheFormatsEnding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");
        QTest::newRow("another ending") << u"/a/Tale.txt"_qs << u"/a/Tale.fake"_qs;
        QTest::newRow("no ending") << u"/a.b/Tale"_qs << u"/a.b/Tale.fake"_qs;
        QTest::newRow("the format's own") << u"Tale.fake"_qs << u"Tale.fake"_qs;
    }
    void targetTakesTheFormatsEnding()
    {
        QFETCH(QString, name);
        QFETCH(QString, target);
        const FakeFormat format;
        QCOMPARE(normaliseTargetName(name, format), target);
        QCOMPARE(offeredBitrates(format), (QStringList{u"7"_qs, u"9"_qs}));
        QVERIFY(isOfferedBitrate(u"9"_qs, format) && !isOfferedBitrate(u"64"_qs, format));
        QCOMPARE(normaliseTargetName(name), target.chopped(5) + u".mp3"_qs);
    }

    // A whole recording in the fake format: its parts carry its ending,
    // were encoded at its bit rate and tagged by it, and the playlist
    // lists them; a bit rate it does not offer is refused.
    void sessionRecordsInTheFormat()
    {
        QTemporaryDir out;
        FakeFormat format;
        auto engine = std::make_shared<FakeSpeechEngine>();
        engine->samplesPerCharacter = 8600; // eight sentences a little over a minute
        SpVoice voice(engine, nullptr);
        const QString text = testfiles::sentences(12);
        RecordingSession session(voice, text, {}, format);
        SessionOptions options;
        options.target = out.filePath(u"Tale.fake"_qs);
        options.partMinutes = 1;
        options.bitrate = u"64"_qs;
        try {
            session.run(options, *format.fake);
            QFAIL("a bit rate the format does not offer was taken");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), u"Битрейт «64» не поддерживается"_qs);
        }
        options.bitrate = u"7"_qs;
        const SessionResult result = session.run(options, *format.fake);
        QVERIFY2(result.recorded, qPrintable(result.problems.join(u'\n')));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"0001Tale.fake"_qs, u"0002Tale.fake"_qs, u"Tale.m3u8"_qs}));
        QCOMPARE(format.tagged, (QStringList{u"0001Tale.fake Tale — часть 1 1/2"_qs, u"0002Tale.fake Tale — часть 2 2/2"_qs}));
        for (const EncodeTask &task : std::as_const(format.fake->tasks)) {
            QCOMPARE(task.bitrate, u"7"_qs);
            QVERIFY2(task.mp3Path.endsWith(u".fake"_qs), qPrintable(task.mp3Path));
        }
        QCOMPARE(testfiles::read(out.filePath(u"Tale.m3u8"_qs)),
                 u"#EXTM3U\n#EXTINF:1,Tale — часть 1\n0001Tale.fake\n#EXTINF:1,Tale — часть 2\n0002Tale.fake\n"_qs.toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestOutputFormat)
#include "tst_outputformat.moc"
