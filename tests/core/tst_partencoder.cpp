/*
 * Runs whole recordings against a fake encoder and checks which part files end up in the output
 * folder, under which names and with what content. A scripted capture plays the voice: it writes
 * samples that carry the part's number, and the fake encoder passes them on unchanged, so a file's
 * bytes tell which part it holds. How long an encode lasts and whether it fails is set on the fake
 * by part number, counted from 1, before the recording runs. One test drives the encoder queue
 * directly, the others go through BookRecording.
 */
#include "base/AppError.h"
#include "recorder/BookRecording.h"
#include "recorder/PartEncoder.h"
#include "speech/WavFileStream.h"
#include "support/FakeEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <vector>

using namespace recorder;

namespace {

// A part as the capture makes it: how many samples, and whether text is left.
struct ScriptedPart
{
    int samples;
    bool more;
};

// Every sample of part n has the value n, so each file tells which part it holds.
BookRecording::CapturePart scripted(const std::vector<ScriptedPart> &parts, int *calls)
{
    // The script is copied into the lambda, so a temporary list may be passed, but the counter is
    // held by pointer and must outlive the recording.
    return [parts, calls](WavFileStream &stream, qint32) {
        // The increment turns the index into the part number: the first call reads entry 0 and
        // leaves *calls at 1, the sample value used below. A call beyond the script makes at()
        // throw instead of inventing a part.
        const ScriptedPart &p = parts.at(size_t((*calls)++));
        // For a part of no samples the stream isn't even begun, which is how a silent part looks
        // to the recording.
        if (p.samples > 0) {
            stream.begin(22050, nullptr);
            const std::vector<qint16> pcm(size_t(p.samples), qint16(*calls));
            stream.write(pcm.data(), p.samples);
        }
        return p.more;
    };
}

// The fake encoder's "MP3" is the part's PCM.
QByteArray pcmOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Each 16-bit sample is two bytes, low byte first: part 3 gives 03 00. The high byte is fixed at
// zero, so part numbers must stay below 256.
QByteArray expectedPcm(int part, int samples)
{
    QByteArray b;
    for (int i = 0; i < samples; ++i) {
        b.append(char(part & 0xFF));
        b.append(char(0));
    }
    return b;
}

} // namespace

class TestPartEncoder : public QObject
{
    Q_OBJECT
private slots:
    void partsAreFiledUnderTheirNumbers_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<QList<int>>("holds");
        QTest::newRow("one part") << QList<int>{400} << QList<int>{0};
        QTest::newRow("three parts") << QList<int>{400, 300, 200} << QList<int>{0, 0, 0};
        // Part 1 is held for 8 polls and part 2 for none, so the encodes end in another order than
        // they were started in. Names and content must match all the same.
        QTest::newRow("later part ends first") << QList<int>{400, 300, 200, 100} << QList<int>{8, 0, 5, 0};
    }
    void partsAreFiledUnderTheirNumbers()
    {
        QFETCH(QList<int>, samples);
        QFETCH(QList<int>, holds);
        QTemporaryDir out, work;
        FakeEncoder fake;
        std::vector<ScriptedPart> script;
        for (int i = 0; i < samples.size(); ++i) {
            script.push_back({samples[i], i + 1 < samples.size()});
            // The script counts from 0, the fake's parts from 1.
            fake.holdPolls[i + 1] = holds[i];
        }
        int calls = 0;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        const QString target = out.filePath(u"Tale.mp3"_qs);
        const RecordingReport report = recording.run(target, u"64"_qs, 80, scripted(script, &calls));

        QVERIFY2(report.problems.isEmpty(), qPrintable(report.message()));
        QCOMPARE(report.files.size(), samples.size());
        for (int i = 0; i < samples.size(); ++i) {
            // The number is padded to four digits, so part 1 is 0001Tale.mp3 and sorting by name
            // keeps the parts in order.
            const QString name = out.filePath(QStringLiteral("%1Tale.mp3").arg(i + 1, 4, 10, QLatin1Char('0')));
            QCOMPARE(report.files.at(i), name);
            QCOMPARE(pcmOf(name), expectedPcm(i + 1, samples[i]));
        }
        // Counts what is really on disk, so a leftover or doubled file shows even when the report
        // looks right.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), samples.size());
        QVERIFY2(QDir(work.path()).isEmpty(), "the working folder outlived the recording");
    }

    // A part that ends first waits for the parts before it to be filed.
    void filingIsInPartOrder()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.holdPolls[1] = 10;
        PartEncoder queue(fake, u"64"_qs, work.path(), 3);
        // Declared outside the loop, so both streams live on until finish() has returned.
        WavFileStream streams[2];
        for (int n = 1; n <= 2; ++n) {
            QVERIFY(queue.waitForRoom());
            WavFileStream &s = streams[n - 1];
            QVERIFY(s.Open(work.filePath(QStringLiteral("%1.wav").arg(n)), nullptr));
            // The encode is started while the WAV is still open; closing it comes after. The
            // encoder therefore works alongside the capture and follows it through the stream's
            // progress.
            queue.startPart(n, s.path(), out.filePath(QStringLiteral("%1.mp3").arg(n)), s.progress());
            s.Close();
        }
        QVERIFY(queue.waitForRoom()); // room for a third: part 2 has ended, part 1 not yet
        QCOMPARE(fake.endOrder, QList<int>{2});
        QVERIFY(!QFileInfo::exists(out.filePath(u"2.mp3"_qs)));
        QVERIFY(queue.finish().isEmpty());
        // Part 1 ended last, yet the filed list below has it first: the order of ending and the
        // order of filing are separate.
        QCOMPARE(fake.endOrder, (QList<int>{2, 1}));
        QCOMPARE(queue.filedFiles(), (QStringList{out.filePath(u"1.mp3"_qs), out.filePath(u"2.mp3"_qs)}));
    }

    // Two encodes at once at most; capture of a further part waits, so no
    // more than two WAVs are ever on disk.
    void atMostTwoEncodersAndTwoWavs()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        std::vector<ScriptedPart> script;
        for (int n = 1; n <= 6; ++n) {
            script.push_back({100, n < 6});
            // Each encode is held for a few polls so that encodes overlap; if they ended at once,
            // the limit would never be reached.
            fake.holdPolls[n] = 3;
        }
        int calls = 0;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        const RecordingReport report =
            recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, scripted(script, &calls));
        QVERIFY(report.problems.isEmpty());
        QCOMPARE(report.files.size(), 6);
        // An exact 2, not an upper bound: it also fails if the encodes run one after the other.
        QCOMPARE(fake.maxRunning, 2);
        QCOMPARE(fake.maxWavsOnDisk, 2);
        QCOMPARE(fake.running, 0);
    }

    void takenNameKeepsOldFile_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("keptAs");
        QTest::newRow("name taken") << QStringList{u"0001Tale.mp3"_qs} << u"0001Tale (2).mp3"_qs;
        // The search for a free name goes on past (2) when that is taken as well.
        QTest::newRow("alternative taken too")
            << QStringList{u"0001Tale.mp3"_qs, u"0001Tale (2).mp3"_qs} << u"0001Tale (3).mp3"_qs;
    }
    void takenNameKeepsOldFile()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, keptAs);
        QTemporaryDir out, work;
        for (const QString &name : existing) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each old file holds its own name, so the check afterwards notices one overwritten by
            // a part or swapped for another.
            f.write("old content of " + name.toUtf8());
        }
        FakeEncoder fake;
        int calls = 0;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        const RecordingReport report = recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8,
                                                     scripted({{300, true}, {200, false}}, &calls));
        for (const QString &name : existing) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), "old content of " + name.toUtf8());
        }
        QCOMPARE(pcmOf(out.filePath(keptAs)), expectedPcm(1, 300));
        // Only the part whose name is taken gets an alternative; the next one keeps its plain
        // name.
        QCOMPARE(pcmOf(out.filePath(u"0002Tale.mp3"_qs)), expectedPcm(2, 200));
        QCOMPARE(report.files, (QStringList{out.filePath(keptAs), out.filePath(u"0002Tale.mp3"_qs)}));
        // A changed name is reported as a problem although both parts were recorded, so a problem
        // in the report doesn't by itself mean that the recording stopped.
        QCOMPARE(report.problems.size(), 1);
        QVERIFY(report.message().contains(u"0001Tale.mp3"_qs));
        QVERIFY(report.message().contains(keptAs));
    }

    // The failing part is named, the recording stops, earlier parts stay.
    void failingEncoderStopsTheRecording_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("hold");
        QTest::newRow("first part") << 1 << 0;
        QTest::newRow("third part") << 3 << 0;
        // The failure comes late here, when capture may already have moved on to a further part;
        // the number of files expected is the same.
        QTest::newRow("third part, slow") << 3 << 6;
    }
    void failingEncoderStopsTheRecording()
    {
        QFETCH(int, failing);
        QFETCH(int, hold);
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.failParts = {failing};
        fake.holdPolls[failing] = hold;
        // All eight entries say that text is left, so the script never ends the recording: only
        // the failure can.
        std::vector<ScriptedPart> script(8, ScriptedPart{100, true});
        int calls = 0;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        const RecordingReport report =
            recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, scripted(script, &calls));

        QCOMPARE(report.problems.size(), 1);
        const QString message = report.message();
        QVERIFY2(message.contains(QStringLiteral("%1Tale.mp3").arg(failing, 4, 10, QLatin1Char('0'))),
                 qPrintable(message));
        QVERIFY(message.contains(u"сбой по заказу теста"_qs));
        QVERIFY(message.contains(u"Запись остановлена"_qs));
        // With part 3 failing, parts 1 and 2 remain. A later part must not be filed either, even
        // if it was captured before the failure was noticed.
        QCOMPARE(report.files.size(), failing - 1);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), failing - 1);
        for (int n = 1; n < failing; ++n)
            QCOMPARE(pcmOf(out.filePath(QStringLiteral("%1Tale.mp3").arg(n, 4, 10, QLatin1Char('0')))),
                     expectedPcm(n, 100));
        QVERIFY2(calls < 8, "capture went on after the failure");
        QVERIFY(QDir(work.path()).isEmpty());
    }

    void trailingSilentPartIsNotMade_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<int>("files");
        // Each entry: samples captured; the last part ends the text.
        QTest::newRow("empty book still gives one part") << QList<int>{0} << 1;
        // The part before still reported text left, but the last capture brought no samples: three
        // captures, two files.
        QTest::newRow("budget ran out at the end") << QList<int>{300, 200, 0} << 2;
        // A single sample is enough to make the last part count.
        QTest::newRow("short last part kept") << QList<int>{300, 200, 1} << 3;
        // Only silence at the end is dropped. Leaving out a middle part would shift the numbers of
        // those behind it.
        QTest::newRow("silent middle part kept") << QList<int>{300, 0, 100} << 3;
    }
    void trailingSilentPartIsNotMade()
    {
        QFETCH(QList<int>, samples);
        QFETCH(int, files);
        QTemporaryDir out, work;
        FakeEncoder fake;
        std::vector<ScriptedPart> script;
        for (int i = 0; i < samples.size(); ++i)
            script.push_back({samples[i], i + 1 < samples.size()});
        int calls = 0;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        const RecordingReport report =
            recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, scripted(script, &calls));
        // The silent part is captured like the others, since only the capture itself shows that
        // nothing was left to speak.
        QCOMPARE(calls, samples.size());
        QCOMPARE(report.files.size(), files);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), files);
        QVERIFY(report.problems.isEmpty());
    }

    // An error out of the capture ends the recording with it; what was
    // captured until then is still encoded and kept.
    void captureErrorKeepsPartsMade()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        int calls = 0;
        auto capture = [&calls](WavFileStream &stream, qint32) -> bool {
            stream.begin(22050, nullptr);
            const std::vector<qint16> pcm(50, qint16(++calls));
            stream.write(pcm.data(), 50);
            // Thrown after the samples are written, so part 2 has content that can be kept when
            // the error passes through.
            if (calls == 2)
                throw AppError(u"голос не отвечает"_qs);
            return true;
        };
        // The error leaves run() in place of a report, so the checks below read the files from
        // disk.
        QVERIFY_THROWS_EXCEPTION(AppError, recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, capture));
        QCOMPARE(pcmOf(out.filePath(u"0001Tale.mp3"_qs)), expectedPcm(1, 50));
        QCOMPARE(pcmOf(out.filePath(u"0002Tale.mp3"_qs)), expectedPcm(2, 50));
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // While the recording waits for its encoders the event loop keeps
    // running (the window repaints, its timer ticks); user input waits.
    void waitsKeepEventsFlowing()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.holdPolls[2] = 15; // about 300 ms of waiting in finish()
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        int ticks = 0;
        // Stays at -1 until the last part has been captured.
        int ticksDuringCapture = -1;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(5);
        int calls = 0;
        auto capture = scripted({{10, true}, {10, false}}, &calls);
        recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, [&](WavFileStream &s, qint32 b) {
            const bool more = capture(s, b);
            // Ticks are counted from the end of the last capture, so what is measured is the
            // waiting alone and not the time the capture took.
            if (!more)
                ticksDuringCapture = ticks;
            return more;
        });
        // About 300 ms at one tick per 5 ms would allow some 60 ticks; asking for 10 leaves room
        // for a slow machine, while a blocked event loop would give next to none.
        QVERIFY2(ticks - ticksDuringCapture >= 10, qPrintable(QString::number(ticks - ticksDuringCapture)));
    }

    void unlistedBitrateNeverReachesTheEncoder()
    {
        QTemporaryDir out;
        FakeEncoder fake;
        BookRecording recording(fake);
        int calls = 0;
        // The text begins with an offered bit rate but is refused as a whole, and before the first
        // capture: neither the voice nor the encoder is started.
        QVERIFY_THROWS_EXCEPTION(AppError, recording.run(out.filePath(u"Tale.mp3"_qs), u"64 -x"_qs, 8,
                                                         scripted({{1, false}}, &calls)));
        QCOMPARE(calls, 0);
        QCOMPARE(fake.endOrder.size(), 0);
    }

    void missingWorkFolderIsAnError()
    {
        FakeEncoder fake;
        BookRecording recording(fake);
        // The working folder can't be made below a path that doesn't exist. The error must come
        // before anything is spoken, hence no captures.
        recording.setWorkRoot(u"/nonexistent/vilmeru"_qs);
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(AppError, recording.run(u"/tmp/Tale.mp3"_qs, u"64"_qs, 8,
                                                         scripted({{1, false}}, &calls)));
        QCOMPARE(calls, 0);
    }
};

// No window is needed, but the core application this sets up is: the timer and the waits depend on
// its event loop.
QTEST_GUILESS_MAIN(TestPartEncoder)
#include "tst_partencoder.moc"
