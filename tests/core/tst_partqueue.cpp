#include "base/AppError.h"
#include "recorder/BookRecording.h"
#include "recorder/EventPump.h"
#include "recorder/PartFiling.h"
#include "recorder/PartQueue.h"
#include "speech/WavFileStream.h"
#include "support/FakeEncoder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <QElapsedTimer>

#include <atomic>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <thread>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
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
    return [parts, calls](WavFileStream &stream, qint32) {
        const ScriptedPart &p = parts.at(size_t((*calls)++));
        if (p.samples > 0) {
            stream.begin(22050, nullptr);
            const std::vector<qint16> pcm(size_t(p.samples), qint16(*calls));
            stream.write(pcm.data(), p.samples);
        }
        return p.more;
    };
}

// The PCM the fake encoder put into a part's MP3.
QByteArray pcmOf(const QString &path)
{
    return FakeEncoder::pcmOf(path);
}

// Writes `writes` blocks of `samples` samples of `value` into the stream
// from a thread of its own, as the voice does, until a write fails or
// keepGoing() turns false; the event loop turns meanwhile.
void speakOnItsOwnThread(WavFileStream &stream, qint16 value, int writes, int samples,
                         const std::function<bool()> &keepGoing = {})
{
    stream.begin(22050, nullptr);
    std::atomic<bool> done{false};
    std::thread voice([&] {
        const std::vector<qint16> pcm(size_t(samples), value);
        for (int i = 0; i < writes && (!keepGoing || keepGoing()) && stream.write(pcm.data(), samples); ++i) {
        }
        done = true;
    });
    pumpUntil([&done] { return done.load(); });
    voice.join();
}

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

class TestPartQueue : public QObject
{
    Q_OBJECT
private slots:
    void partsAreFiledUnderTheirNumbers_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<QList<int>>("holds");
        QTest::newRow("one part") << QList<int>{400} << QList<int>{0};
        QTest::newRow("three parts") << QList<int>{400, 300, 200} << QList<int>{0, 0, 0};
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
            const QString name = out.filePath(QStringLiteral("%1Tale.mp3").arg(i + 1, 4, 10, QLatin1Char('0')));
            QCOMPARE(report.files.at(i), name);
            QCOMPARE(pcmOf(name), expectedPcm(i + 1, samples[i]));
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), samples.size());
        QVERIFY2(QDir(work.path()).isEmpty(), "the working folder outlived the recording");
    }

    // A part that ends first waits for the parts before it to be filed.
    void filingIsInPartOrder()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.holdPolls[1] = 10;
        PartQueue queue(fake, u"64"_qs, work.path(), 3);
        for (int n = 1; n <= 2; ++n) {
            QVERIFY(queue.waitForRoom({}));
            queue.startPart(n, out.filePath(QStringLiteral("%1.mp3").arg(n)), 22050)->closePcm();
        }
        QVERIFY(queue.waitForRoom({})); // room for a third: part 2 has ended, part 1 not yet
        QCOMPARE(fake.endOrder, QList<int>{2});
        QVERIFY(!QFileInfo::exists(out.filePath(u"2.mp3"_qs)));
        QVERIFY(queue.finish({}).isEmpty());
        QCOMPARE(fake.endOrder, (QList<int>{2, 1}));
        QCOMPARE(queue.filedFiles(), (QStringList{out.filePath(u"1.mp3"_qs), out.filePath(u"2.mp3"_qs)}));
    }

    // Two encodes at once at most; capture of a further part waits. The
    // speech goes straight into the encoders: no WAV is ever written.
    void atMostTwoEncodersAndNoWav()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        std::vector<ScriptedPart> script;
        for (int n = 1; n <= 6; ++n) {
            script.push_back({100, n < 6});
            fake.holdPolls[n] = 3;
        }
        int calls = 0;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        const RecordingReport report =
            recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, scripted(script, &calls));
        QVERIFY(report.problems.isEmpty());
        QCOMPARE(report.files.size(), 6);
        QCOMPARE(fake.maxRunning, 2);
        QCOMPARE(fake.running, 0);
        QVERIFY(!fake.workFilesSeen.isEmpty());
        for (const QString &name : fake.workFilesSeen)
            QVERIFY2(name.endsWith(u".mp3"_qs), qPrintable(name));
    }

    void takenNameKeepsOldFile_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("keptAs");
        QTest::newRow("name taken") << QStringList{u"0001Tale.mp3"_qs} << u"0001Tale (2).mp3"_qs;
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
        QCOMPARE(pcmOf(out.filePath(u"0002Tale.mp3"_qs)), expectedPcm(2, 200));
        QCOMPARE(report.files, (QStringList{out.filePath(keptAs), out.filePath(u"0002Tale.mp3"_qs)}));
        QCOMPARE(report.problems.size(), 1);
        QVERIFY(report.message().contains(u"0001Tale.mp3"_qs));
        QVERIFY(report.message().contains(keptAs));
    }

    // The failing part is named with the reason, the capture stops at once
    // (the part being spoken is cut short, no further part begins), and the
    // parts before it stay.
    void failingEncoderStopsTheRecording_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("hold");
        QTest::addColumn<qint64>("breakAfter"); // -1: the encode fails at its end instead
        QTest::addColumn<QString>("reason");
        QTest::newRow("first part") << 1 << 0 << qint64(-1) << u"сбой по заказу теста"_qs;
        QTest::newRow("third part") << 3 << 0 << qint64(-1) << u"сбой по заказу теста"_qs;
        QTest::newRow("third part, slow") << 3 << 6 << qint64(-1) << u"сбой по заказу теста"_qs;
        QTest::newRow("short write in the first part") << 1 << 0 << qint64(300) << u"Broken pipe"_qs;
        QTest::newRow("short write in the third part") << 3 << 0 << qint64(500) << u"Broken pipe"_qs;
    }
    void failingEncoderStopsTheRecording()
    {
        QFETCH(int, failing);
        QFETCH(int, hold);
        QFETCH(qint64, breakAfter);
        QFETCH(QString, reason);
        QTemporaryDir out, work;
        FakeEncoder fake;
        if (breakAfter >= 0)
            fake.breakAfter[failing] = breakAfter;
        else
            fake.failParts = {failing};
        fake.holdPolls[failing] = hold;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        bool stop = false;
        recording.setStopCapture([&stop] { stop = true; });
        // Ten pieces a part with the event loop running between them, as the
        // reader speaks sentences; it ends early when told to.
        int calls = 0;
        QList<int> pieces;
        auto capture = [&](WavFileStream &stream, qint32) {
            ++calls;
            stream.begin(22050, nullptr);
            const std::vector<qint16> pcm(100, qint16(calls));
            int n = 0;
            while (n < 10 && !stop && stream.write(pcm.data(), 100)) {
                ++n;
                pumpEvents(5);
            }
            pieces << n;
            return !stop && calls < 8;
        };
        const RecordingReport report = recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, capture);

        QCOMPARE(report.problems.size(), 1);
        const QString message = report.message();
        QVERIFY2(message.contains(QStringLiteral("%1Tale.mp3").arg(failing, 4, 10, QLatin1Char('0'))),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY(message.contains(u"Запись остановлена"_qs));
        // No part begins after the failure is known; a part under way when
        // it becomes known is cut short. (A slow encode may fail only after
        // the next part was captured whole.)
        QVERIFY2(calls <= failing + 1 && (hold > 0 || calls == failing || pieces.last() < 10),
                 qPrintable(QStringLiteral("%1 parts captured, the last one %2 pieces").arg(calls).arg(pieces.last())));
        if (breakAfter >= 0)
            QVERIFY(pieces.at(failing - 1) < 10);
        QCOMPARE(report.files.size(), failing - 1);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), failing - 1);
        for (int n = 1; n < failing; ++n)
            QCOMPARE(pcmOf(out.filePath(QStringLiteral("%1Tale.mp3").arg(n, 4, 10, QLatin1Char('0')))),
                     expectedPcm(n, 1000));
        QVERIFY(QDir(work.path()).isEmpty());
    }

    void trailingSilentPartIsNotMade_data()
    {
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<int>("files");
        // Each entry: samples captured; the last part ends the text.
        QTest::newRow("empty book still gives one part") << QList<int>{0} << 1;
        QTest::newRow("budget ran out at the end") << QList<int>{300, 200, 0} << 2;
        QTest::newRow("short last part kept") << QList<int>{300, 200, 1} << 3;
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
        QCOMPARE(calls, samples.size());
        QCOMPARE(report.files.size(), files);
        QCOMPARE(report.partsCaptured, files);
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
            if (calls == 2)
                throw AppError(u"голос не отвечает"_qs);
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(AppError, recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, capture));
        QCOMPARE(pcmOf(out.filePath(u"0001Tale.mp3"_qs)), expectedPcm(1, 50));
        QCOMPARE(pcmOf(out.filePath(u"0002Tale.mp3"_qs)), expectedPcm(2, 50));
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // While the recording waits for its encoders the event loop keeps
    // running (the window repaints, its timer ticks, clicks arrive).
    void waitsKeepEventsFlowing()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.holdPolls[2] = 15; // about 300 ms of waiting in finish()
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        int ticks = 0;
        int ticksDuringCapture = -1;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(5);
        int calls = 0;
        auto capture = scripted({{10, true}, {10, false}}, &calls);
        recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, [&](WavFileStream &s, qint32 b) {
            const bool more = capture(s, b);
            if (!more)
                ticksDuringCapture = ticks;
            return more;
        });
        QVERIFY2(ticks - ticksDuringCapture >= 10, qPrintable(QString::number(ticks - ticksDuringCapture)));
    }

    // A part that cannot be filed stops the recording naming the part and
    // the system's reason; no other name is tried, no partial copy is left
    // and the parts before it stay. The failures are real: a folder that is
    // a regular file (ENOTDIR, even as root) and a small filesystem that
    // fills up (the part is then copied, as the working folder is elsewhere).
    void filingFailureStopsTheRecording_data()
    {
        QTest::addColumn<bool>("fullDisk");   // else: the target folder is a regular file
        QTest::addColumn<QString>("language"); // of Qt's texts
        QTest::addColumn<int>("error");
        QTest::newRow("not a folder") << false << QString() << int(ENOTDIR);
        QTest::newRow("full disk") << true << QString() << int(ENOSPC);
        QTest::newRow("full disk, Russian") << true << u"ru"_qs << int(ENOSPC);
    }
    void filingFailureStopsTheRecording()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, language);
        QFETCH(int, error);
        QTranslator qtTexts;
        if (!language.isEmpty()) {
            if (!qtTexts.load(QLocale(language), u"qtbase"_qs, u"_"_qs, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
                QSKIP("Qt's translations are not installed");
            QCoreApplication::installTranslator(&qtTexts);
        }
        const auto untranslate = qScopeGuard([&qtTexts] { QCoreApplication::removeTranslator(&qtTexts); });
        QTemporaryDir root, work;
        QString folder = root.filePath(u"folder"_qs);
        if (fullDisk) {
            QVERIFY(QDir().mkpath(folder));
            if (QProcess::execute(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=64k"_qs, u"tmpfs"_qs, folder}) != 0)
                QSKIP("cannot mount a small file system here");
        } else {
            QVERIFY(testfiles::write(folder, "a file, not a folder"));
        }
        const auto unmount = qScopeGuard([&] {
            if (fullDisk)
                QProcess::execute(u"umount"_qs, {folder});
        });
        FakeEncoder fake;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        int calls = 0;
        // The first part (600 bytes of PCM) fits the small disk, the second (200 KB) does not.
        const RecordingReport report = recording.run(folder + u"/Tale.mp3"_qs, u"64"_qs, 8,
                                                     scripted({{300, true}, {100000, true}, {10, false}}, &calls));
        const int failedPart = fullDisk ? 2 : 1;
        const QString failed = folder + u"/000%1Tale.mp3"_qs.arg(failedPart);
        QCOMPARE(report.files.size(), failedPart - 1);
        if (fullDisk) {
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System), QStringList{u"0001Tale.mp3"_qs});
            QCOMPARE(pcmOf(folder + u"/0001Tale.mp3"_qs), expectedPcm(1, 300));
        }
        QCOMPARE(report.problems.size(), 1);
        const QString message = report.message();
        QVERIFY2(message.contains(QDir::toNativeSeparators(failed)), qPrintable(message));
        QVERIFY2(message.contains(qt_error_string(error)), qPrintable(message));
        QVERIFY2(!message.contains(u"Unknown error"_qs), qPrintable(message));
        if (!language.isEmpty())
            QVERIFY2(message.contains(u"Нет свободного места на устройстве"_qs), qPrintable(message));
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // A copy cut short (here by the file size limit, as a quota would) is
    // removed again and reported with the system's reason; the working file
    // stays for another try. The copy is what is left when the part and its
    // folder are on different filesystems.
    void shortCopyIsRemoved()
    {
        QTemporaryDir work(QDir::tempPath() + u"/vilmeru-XXXXXX"_qs);
        QTemporaryDir target(u"/dev/shm/vilmeru-XXXXXX"_qs);
        QVERIFY(work.isValid());
        if (!target.isValid())
            QSKIP("no second filesystem at /dev/shm");
        struct stat a, b;
        QVERIFY(::stat(QFile::encodeName(work.path()).constData(), &a) == 0);
        QVERIFY(::stat(QFile::encodeName(target.path()).constData(), &b) == 0);
        if (a.st_dev == b.st_dev)
            QSKIP("/dev/shm is on the same filesystem as the temporary folder");
        const QString source = work.filePath(u"0001.mp3"_qs);
        const QByteArray bytes(200000, 'x');
        QVERIFY(testfiles::write(source, bytes));
        const QString part = target.filePath(u"0001Tale.mp3"_qs);
        QString reason;
        Filing result;
        {
            const auto ignored = ::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
            rlimit small = old;
            small.rlim_cur = 100000;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
            result = placePart(source, part, &reason);
            ::setrlimit(RLIMIT_FSIZE, &old);
            ::signal(SIGXFSZ, ignored);
        }
        QCOMPARE(result, Filing::Failed);
        QCOMPARE(reason, qt_error_string(EFBIG));
        QVERIFY(!QFileInfo::exists(part));
        QCOMPARE(testfiles::read(source), bytes);
        // Without the limit the same copy goes through.
        QCOMPARE(placePart(source, part, &reason), Filing::Filed);
        QCOMPARE(testfiles::read(part), bytes);
        QVERIFY(!QFileInfo::exists(source));
    }

    // A link at a part's name, pointing anywhere or nowhere, is a taken name:
    // the part goes beside it and nothing is written through the link.
    void linkAtPartNameIsTaken_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<bool>("copy"); // the working folder on another filesystem
        QTest::newRow("dangling link") << true << false;
        QTest::newRow("link to a file") << false << false;
        QTest::newRow("dangling link, copied") << true << true;
        QTest::newRow("link to a file, copied") << false << true;
    }
    void linkAtPartNameIsTaken()
    {
        QFETCH(bool, dangling);
        QFETCH(bool, copy);
        QTemporaryDir out, elsewhere;
        // A working folder on another filesystem makes the part a copy.
        QTemporaryDir work(copy ? u"/dev/shm/vilmeru-XXXXXX"_qs : QDir::tempPath() + u"/vilmeru-XXXXXX"_qs);
        if (!work.isValid())
            QSKIP("no second filesystem at /dev/shm");
        const QString pointee = elsewhere.filePath(dangling ? u"missing.mp3"_qs : u"kept.mp3"_qs);
        if (!dangling) {
            QFile kept(pointee);
            QVERIFY(kept.open(QIODevice::WriteOnly));
            kept.write("kept");
        }
        const QString link = out.filePath(u"0001Tale.mp3"_qs);
        QVERIFY(QFile::link(pointee, link));
        FakeEncoder fake;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        int calls = 0;
        const RecordingReport report =
            recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, scripted({{300, false}}, &calls));
        QCOMPARE(report.files, QStringList{out.filePath(u"0001Tale (2).mp3"_qs)});
        QCOMPARE(pcmOf(out.filePath(u"0001Tale (2).mp3"_qs)), expectedPcm(1, 300));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), pointee);
        QCOMPARE(QFileInfo::exists(pointee), !dangling);
        if (!dangling)
            QCOMPARE(testfiles::read(pointee), QByteArray("kept"));
        QCOMPARE(report.problems.size(), 1);
    }

    // A voice (on its own thread, as the real one) speaking into a part whose
    // encoder takes nothing waits for room in the pipe; the recording still
    // ends: by the stall limit, or within a second of Stop, the hung encoder
    // killed and its partial file removed.
    void hungEncoderNeverHoldsTheRecording_data()
    {
        QTest::addColumn<bool>("readsNothing"); // else: reads everything, never exits
        QTest::addColumn<int>("stopAfterMs");   // -1: no Stop, the stall limit ends it
        QTest::addColumn<int>("stallLimitMs");
        QTest::newRow("reads nothing, stall limit") << true << -1 << 300;
        QTest::newRow("never exits, stall limit") << false << -1 << 300;
        QTest::newRow("reads nothing, Stop") << true << 200 << 60000;
        QTest::newRow("never exits, Stop") << false << 200 << 60000;
    }
    void hungEncoderNeverHoldsTheRecording()
    {
        QFETCH(bool, readsNothing);
        QFETCH(int, stopAfterMs);
        QFETCH(int, stallLimitMs);
        QTemporaryDir out, work;
        FakeEncoder fake;
        (readsNothing ? fake.hangParts : fake.lingerParts) = {2};
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        recording.setStallLimit(stallLimitMs);
        bool stopRequested = false;
        recording.setStopRequested([&stopRequested] { return stopRequested; });
        recording.setStopCapture([&stopRequested] { stopRequested = true; });
        QElapsedTimer sinceStop;
        int calls = 0;
        auto capture = [&](WavFileStream &stream, qint32) {
            const int part = ++calls;
            if (part == 2 && stopAfterMs >= 0)
                QTimer::singleShot(stopAfterMs, [&] {
                    stopRequested = true;
                    sinceStop.start();
                });
            speakOnItsOwnThread(stream, qint16(part), 400, 4096);
            return !stopRequested && part < 3;
        };
        const RecordingReport report = recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, capture);
        if (stopAfterMs >= 0) {
            QVERIFY(sinceStop.isValid());
            QVERIFY2(sinceStop.elapsed() < 2500, qPrintable(QString::number(sinceStop.elapsed())));
        }
        QCOMPARE(report.files, QStringList{out.filePath(u"0001Tale.mp3"_qs)});
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{u"0001Tale.mp3"_qs});
        const QString message = report.message();
        QVERIFY2(message.contains(u"0002Tale.mp3"_qs), qPrintable(message));
        if (stopAfterMs < 0)
            QVERIFY2(message.contains(u"не отвечает"_qs), qPrintable(message));
        QVERIFY(fake.killed >= 1);
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // An encoder that ends in the middle of a part (it exits early, or
    // crashes) while the voice, on its own thread, is still writing: the
    // queue drops every part's pipe at once, and the voice's next write must
    // fail cleanly rather than reach a pipe that is gone. Run it under
    // AddressSanitizer to see a use after free should the stream not own it.
    void encoderEndingMidPartWhileTheVoiceWrites_data()
    {
        QTest::addColumn<int>("failingPart");
        QTest::addColumn<qint64>("takenBeforeEnd");
        QTest::newRow("first part, at once") << 1 << qint64(0);
        QTest::newRow("first part, mid-way") << 1 << qint64(300000);
        QTest::newRow("second part, mid-way") << 2 << qint64(300000);
    }
    void encoderEndingMidPartWhileTheVoiceWrites()
    {
        QFETCH(int, failingPart);
        QFETCH(qint64, takenBeforeEnd);
        bool stopped = false;
        int calls = 0;
        auto capture = [&](WavFileStream &stream, qint32) {
            const int part = ++calls;
            speakOnItsOwnThread(stream, qint16(part), 2000, 2048);
            return !stopped && part < 3;
        };
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.breakAfter[failingPart] = takenBeforeEnd;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        recording.setStopCapture([&stopped] { stopped = true; });
        const RecordingReport report = recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, capture);
        QCOMPARE(calls, failingPart);
        QVERIFY(stopped);
        const QString failed = u"%1Tale.mp3"_qs.arg(failingPart, 4, 10, QLatin1Char('0'));
        QVERIFY2(report.message().contains(failed), qPrintable(report.message()));
        QVERIFY2(report.message().contains(fake.breakText), qPrintable(report.message()));
        QCOMPARE(report.files.size(), failingPart - 1);
        QVERIFY(!QFileInfo::exists(out.filePath(failed)));
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // What was spoken before Stop is kept: an encoder that is slow but keeps
    // moving (here about 2.5 s of work left at Stop) finishes its part
    // instead of being killed a second after Stop.
    void slowEncoderKeepsItsPartAfterStop()
    {
        QTemporaryDir out, work;
        FakeEncoder fake;
        fake.pacePerPoll[2] = 8192;
        BookRecording recording(fake);
        recording.setWorkRoot(work.path());
        std::atomic<bool> stopRequested{false};
        recording.setStopRequested([&stopRequested] { return stopRequested.load(); });
        recording.setStopCapture([&stopRequested] { stopRequested = true; });
        QElapsedTimer sinceStop;
        int calls = 0;
        auto capture = [&](WavFileStream &stream, qint32) {
            const int part = ++calls;
            if (part == 2)
                QTimer::singleShot(200, [&] {
                    stopRequested = true;
                    sinceStop.start();
                });
            speakOnItsOwnThread(stream, qint16(part), 400, 4096, [&stopRequested] { return !stopRequested; });
            return !stopRequested && part < 3;
        };
        const RecordingReport report = recording.run(out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, capture);
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.message()));
        QCOMPARE(report.files, (QStringList{out.filePath(u"0001Tale.mp3"_qs), out.filePath(u"0002Tale.mp3"_qs)}));
        QCOMPARE(fake.killed, 0);
        QVERIFY2(sinceStop.elapsed() > BookRecording::kDefaultStopGraceMs, qPrintable(QString::number(sinceStop.elapsed())));
        QVERIFY(sinceStop.elapsed() < BookRecording::kStopLimitMs + 1000);
        QCOMPARE(pcmOf(out.filePath(u"0002Tale.mp3"_qs)).size(), fake.pcm[2].size());
    }

    void unlistedBitrateNeverReachesTheEncoder()
    {
        QTemporaryDir out;
        FakeEncoder fake;
        BookRecording recording(fake);
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(AppError, recording.run(out.filePath(u"Tale.mp3"_qs), u"64 -x"_qs, 8,
                                                         scripted({{1, false}}, &calls)));
        QCOMPARE(calls, 0);
        QCOMPARE(fake.endOrder.size(), 0);
    }

    void missingWorkFolderIsAnError()
    {
        FakeEncoder fake;
        BookRecording recording(fake);
        recording.setWorkRoot(u"/nonexistent/vilmeru"_qs);
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(AppError, recording.run(u"/tmp/Tale.mp3"_qs, u"64"_qs, 8,
                                                         scripted({{1, false}}, &calls)));
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestPartQueue)
#include "tst_partqueue.moc"
