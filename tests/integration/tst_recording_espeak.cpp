/*
 * Records generated sentences through a speech voice and lame into a temporary folder, then checks
 * the resulting MP3 files against what was spoken. Each data row gives a sentence count and a part
 * length, with the file names and sentence counts they must produce. The recording calls back for
 * each part, and the callback has the voice fill that part's stream while noting sentences and
 * samples. Those notes are later matched by index with the report's files, so one entry must be
 * added per call, in part order.
 */
#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartNaming.h"
#include "support/RealVoice.h"
#include "support/Mp3Check.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace recorder;

class TestRecordingEspeak : public QObject
{
    Q_OBJECT
private slots:
    // The real voice into the real encoder, part by part.
    void recordsBookIntoParts_data()
    {
        QTest::addColumn<int>("sentenceCount");
        QTest::addColumn<int>("partMinutes");
        QTest::addColumn<QStringList>("expectedParts");
        // In each row these add up to sentenceCount, for example 9 + 8 + 3 = 20 and 9 + 8 = 17, so
        // a sentence lost or repeated at a cut shows up.
        QTest::addColumn<QList<int>>("sentencesPerPart");
        QTest::newRow("whole book, part length 0") << 12 << 0 << QStringList{u"0001Сказка.mp3"_qs}
                                                   << QList<int>{12};
        // First part 9 sentences (the budget plus the one that exceeds it),
        // then 8 each.
        QTest::newRow("part length 1") << 20 << 1
                                       << QStringList{u"0001Сказка.mp3"_qs, u"0002Сказка.mp3"_qs, u"0003Сказка.mp3"_qs}
                                       << QList<int>{9, 8, 3};
        // The budget runs out on the very last sentence: no silent third part.
        QTest::newRow("budget ends with the text") << 17 << 1
                                                   << QStringList{u"0001Сказка.mp3"_qs, u"0002Сказка.mp3"_qs}
                                                   << QList<int>{9, 8};
        // A book without sentences must still leave one file, with nothing spoken into it.
        QTest::newRow("empty book") << 0 << 1 << QStringList{u"0001Сказка.mp3"_qs} << QList<int>{0};
    }
    void recordsBookIntoParts()
    {
        QFETCH(int, sentenceCount);
        QFETCH(int, partMinutes);
        QFETCH(QStringList, expectedParts);
        QFETCH(QList<int>, sentencesPerPart);
        const QString lamePath = findLame(QCoreApplication::applicationDirPath());
        if (lamePath.isEmpty())
            QSKIP("lame is not installed");
        QTemporaryDir out;
        LameEncoder lame(lamePath);
        BookRecording recording(lame);
        RealVoice voice(testfiles::sentences(sentenceCount));
        QList<int> spokenPerPart;
        QList<qint64> samplesPerPart;
        const qint32 budget = sentenceBudget(parsePartMinutes(QString::number(partMinutes)));
        const RecordingReport report = recording.run(
            normaliseTargetName(out.filePath(u"Сказка.txt"_qs)), u"64"_qs, budget,
            [&](WavFileStream &stream, qint32 b) {
                // The voice's count runs on across parts, so the difference gives this part's
                // share: 9 before and 17 after means 8.
                const int before = voice.sentencesSpoken();
                const bool more = voice.capture(stream, b);
                spokenPerPart << voice.sentencesSpoken() - before;
                // Two bytes make one sample.
                samplesPerPart << stream.dataBytes() / 2;
                return more;
            });
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.message()));
        QStringList expectedFiles;
        for (const QString &name : expectedParts)
            expectedFiles << out.filePath(name);
        QCOMPARE(report.files, expectedFiles);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), expectedParts);
        // Entries past the expected parts are left out, so a last capture that yields no file does
        // not fail here; the folder listing above already rules out an extra visible file.
        QCOMPARE(spokenPerPart.mid(0, expectedParts.size()), sentencesPerPart);
        for (int i = 0; i < expectedFiles.size(); ++i) {
            const mp3check::FrameHeader h = mp3check::firstFrame(expectedFiles[i]);
            QVERIFY(h.valid);
            QCOMPARE(h.bitrateKbps, 64);
            QCOMPARE(h.sampleRate, 22050);
            const qint64 decoded = mp3check::decodedSamples(expectedFiles[i]);
            QVERIFY2(mp3check::sameLength(decoded, samplesPerPart[i]),
                     qPrintable(QStringLiteral("%1 decoded, %2 spoken").arg(decoded).arg(samplesPerPart[i])));
            // About a second of speech per sentence at the least.
            QVERIFY(samplesPerPart[i] >= qint64(sentencesPerPart[i]) * 11025);
        }
    }
};

// findLame is given the application's directory, which needs the application object this macro
// creates; no window is used.
QTEST_GUILESS_MAIN(TestRecordingEspeak)
#include "tst_recording_espeak.moc"
