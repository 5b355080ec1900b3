#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartCutter.h"
#include "recorder/PartNaming.h"
#include "support/Corpus.h"
#include "support/Engines.h"
#include "support/RealVoice.h"
#include "support/Mp3Check.h"
#include "support/TestFiles.h"
#include "text/BookFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace recorder;

namespace {

struct Recorded
{
    RecordingReport report;
    QList<qint64> samplesPerPart; // as spoken into each part
    QList<int> sentencesPerPart;
    int sampleRate = 0;
};

// The text spoken by the real voice into lame, cut every partSeconds of speech.
Recorded record(const QString &target, const QString &text, qint64 partSeconds, const QString &engine)
{
    Recorded r;
    const QString lamePath = findLame(QCoreApplication::applicationDirPath());
    LameEncoder lame(lamePath);
    BookRecording recording(lame);
    RealVoice voice(text, engine);
    r.sampleRate = voice.sampleRate();
    PartCutter cutter(partSeconds * voice.sampleRate(), voice.sampleRate(), {}, false, u"Сказка"_qs);
    voice.setCutter(&cutter);
    recording.setPartCutter(&cutter);
    recording.setSampleRate(voice.sampleRate());
    r.report = recording.run(normaliseTargetName(target), u"64"_qs, 0, [&](WavFileStream &stream, qint32 b) {
        const int before = voice.sentencesSpoken();
        const bool more = voice.capture(stream, b);
        r.sentencesPerPart << voice.sentencesSpoken() - before;
        r.samplesPerPart << stream.dataBytes() / 2;
        return more;
    });
    return r;
}

} // namespace

// This build's real engines, one row each; RHVoice is missing only from a
// build made without its sources at hand.
#define ENGINE_OR_SKIP(engine)                                                                               \
    do {                                                                                                     \
        QString why;                                                                                         \
        if (!engines::make(engine, &why)) {                                                                  \
            QVERIFY2(!engines::rhvoiceExpected(), qPrintable(why));                                          \
            QSKIP(qPrintable(why));                                                                          \
        }                                                                                                    \
    } while (false)

class TestRecordingVoices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (findLame(QCoreApplication::applicationDirPath()).isEmpty())
            QSKIP("lame is not installed");
    }

    // The real voice into the real encoder, part by part: a part ends at the
    // first sentence end after its length of speech.
    void recordsBookIntoParts_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("sentenceCount");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<int>("partSeconds");
        QTest::addColumn<int>("parts"); // 0: several, as many as the speech fills
        QTest::addColumn<int>("sentences");
        for (const QString engine : {u"espeak"_qs, u"rhvoice"_qs}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow(qPrintable(engine + u": "_qs + QLatin1String(name))) << engine;
            };
            row("whole book, part length 0") << 12 << QString() << 0 << 1 << 12;
            row("parts of 8 seconds") << 14 << QString() << 8 << 0 << 14;
            row("empty book") << 0 << QString() << 8 << 1 << 0;
            // A run of dots at the end makes no part of its own.
            row("dots after the last sentence") << 3 << u"....."_qs << 1 << 3 << 4; // " ." is handed over
            // The book ends without a delimiter: its last words are spoken too.
            row("tail without a delimiter") << 2 << u"\nИ жили они долго…\n1887"_qs << 0 << 1 << 3;
        }
    }
    void recordsBookIntoParts()
    {
        QFETCH(QString, engine);
        ENGINE_OR_SKIP(engine);
        QFETCH(int, sentenceCount);
        QFETCH(QString, tail);
        QFETCH(int, partSeconds);
        QFETCH(int, parts);
        QFETCH(int, sentences);
        QTemporaryDir out;
        const Recorded r = record(out.filePath(u"Сказка.txt"_qs), testfiles::sentences(sentenceCount) + tail, partSeconds, engine);
        const int rate = r.sampleRate;
        QVERIFY2(r.report.problems.isEmpty(), qPrintable(r.report.message()));
        if (parts == 0) {
            QVERIFY(r.report.files.size() > 1);
            parts = int(r.report.files.size());
        }
        QStringList expectedParts;
        for (int i = 1; i <= parts; ++i)
            expectedParts << partNumberText(i) + u"Сказка.mp3"_qs;
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), expectedParts);
        QCOMPARE(r.report.files.size(), parts);
        int spoken = 0;
        for (int n : r.sentencesPerPart.mid(0, parts))
            spoken += n;
        QCOMPARE(spoken, sentences);
        for (int i = 0; i < parts; ++i) {
            const QString file = r.report.files[i];
            const mp3check::FrameHeader h = mp3check::firstFrame(file);
            QVERIFY(h.valid);
            QCOMPARE(h.bitrateKbps, 64);
            QCOMPARE(h.sampleRate, rate); // the voice's own
            const qint64 decoded = mp3check::decodedSamples(file);
            QVERIFY2(mp3check::sameLength(decoded, r.samplesPerPart[i]),
                     qPrintable(QStringLiteral("%1 decoded, %2 spoken").arg(decoded).arg(r.samplesPerPart[i])));
            // About a second of speech per sentence at the least.
            QVERIFY(r.samplesPerPart[i] >= qint64(r.sentencesPerPart[i]) * rate / 2);
            if (partSeconds > 0 && i + 1 < parts) {
                // The length asked, plus at most one sentence (about 3 s).
                QVERIFY2(decoded >= partSeconds * rate && decoded < (partSeconds + 4) * rate,
                         qPrintable(QStringLiteral("part %1: %2 samples").arg(i + 1).arg(decoded)));
            }
        }
    }

    // A real book at one minute a part: every part but the last lasts a
    // minute plus at most one sentence, read back from the files.
    void realMinutePartsOfACorpusBook()
    {
        CORPUS_FILE_OR_SKIP(book, "books/pushkin_kapitanskaya_dochka.utf8.txt");
        // The first chapters, about three minutes of speech.
        QString text = bookfile::load(book).left(3000);
        text.truncate(text.lastIndexOf(QLatin1Char('.')) + 1);
        QTemporaryDir out;
        const Recorded r = record(out.filePath(u"Дочка.mp3"_qs), text, 60, u"espeak"_qs);
        QVERIFY2(r.report.problems.isEmpty(), qPrintable(r.report.message()));
        QVERIFY(r.report.files.size() >= 3);
        for (int i = 0; i < r.report.files.size(); ++i) {
            const double seconds = mp3check::decodedSamples(r.report.files[i]) / 22050.0;
            if (i + 1 < r.report.files.size())
                QVERIFY2(seconds >= 60.0 && seconds < 60.0 + 20.0, qPrintable(QString::number(seconds)));
            else
                QVERIFY2(seconds > 0.5, qPrintable(QString::number(seconds)));
        }
    }
};

QTEST_GUILESS_MAIN(TestRecordingVoices)
#include "tst_recording_voices.moc"
