/*
 * Tests the path from spoken samples to a finished MP3 through a lame process. Most tests
 * synthesize a sine tone, push it into a PcmPipe or a WavFileStream from a second thread while the
 * test thread turns the event loop, then check the resulting file or the failure text. Successful
 * encodes use the lame found on PATH and are skipped when there is none. Failures are provoked by
 * small shell scripts put in its place. The last tests drive a whole BookRecording, so the naming
 * of files and the clearing of the work folder are checked too.
 */
#include "recorder/BookRecording.h"
#include "recorder/EventPump.h"
#include "recorder/LameEncoder.h"
#include "speech/WavFileStream.h"
#include "support/Mp3Check.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace recorder;

namespace {

// Mono 16-bit sine with a peak of 8000, well inside the qint16 range. At 440 Hz and 22050 samples
// a second one wave takes about 50 samples. Zero samples gives an empty vector, which the empty
// part row relies on.
std::vector<qint16> tone(int samples, int rate, double hz = 440)
{
    std::vector<qint16> pcm(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i)
        pcm[size_t(i)] = qint16(8000 * std::sin(2 * M_PI * hz * i / rate));
    return pcm;
}

// QVERIFY returns from this helper alone: a failed check is recorded, but the calling test goes on
// to its next line.
void writeScript(const QString &path, const QByteArray &body)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    // Closing flushes the buffered text, so the script is complete on disk before a test runs it.
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser));
}

// Runs one job on pcm to its end with the real event loop turning; the PCM
// is written from another thread, as the voice writes it.
QString encode(Mp3Encoder &encoder, const QString &mp3, const QString &bitrate, const std::vector<qint16> &pcm)
{
    auto pipe = std::make_shared<PcmPipe>();
    int endNotices = 0;
    // The counter is captured by reference, so it has to outlive the job's notice. It is a plain
    // int because the notice is expected on this thread, from the event loop.
    auto job = encoder.start({.mp3Path = mp3, .bitrate = bitrate, .sampleRate = 22050, .input = pipe,
                              .ended = [&endNotices] { ++endNotices; }});
    std::atomic<bool> written{false};
    std::thread voice([&] {
        // Writes 4000 samples (8000 bytes) at a time. For 33075 samples that is eight full writes
        // and a last one of 1075 samples, 2150 bytes. A refused write ends the loop, and the pipe
        // is still closed after it.
        for (size_t at = 0; at < pcm.size(); at += 4000)
            if (!pipe->writePcm(reinterpret_cast<const char *>(pcm.data() + at),
                                qint64(qMin<size_t>(4000, pcm.size() - at)) * 2, nullptr))
                break;
        pipe->closePcm();
        written = true;
    });
    // Nobody polls: the job feeds lame by itself and says when it has ended,
    // once, from the event loop.
    const bool noticed = QTest::qWaitFor([&endNotices] { return endNotices > 0; }, 60000);
    // The thread uses pcm and pipe by reference, and destroying a thread that was not joined
    // terminates the program, so the join comes before either return.
    voice.join();
    // One more turn of the loop delivers a second notice if one is queued, so the count below can
    // catch a job that reports its end twice.
    QCoreApplication::processEvents();
    // The text returned here is not empty, so tests that expect success fail on it, and it holds
    // none of the reasons the failure tests look for.
    if (!noticed || endNotices != 1 || !job->poll())
        return u"%1 end notices"_qs.arg(endNotices);
    return job->failure();
}

QString realLame()
{
    return QStandardPaths::findExecutable(QStringLiteral("lame"));
}

} // namespace

class TestLameEncoder : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data()
    {
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<bool>("besideIsExecutable");
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<QString>("found"); // "program", "path" or empty
        QTest::newRow("none anywhere") << false << false << false << QString();
        QTest::newRow("only on the path") << false << false << true << u"path"_qs;
        QTest::newRow("beside the program wins") << true << true << true << u"program"_qs;
        QTest::newRow("only beside the program") << true << true << false << u"program"_qs;
        QTest::newRow("not executable beside, none on path") << true << false << false << QString();
        QTest::newRow("not executable beside, on path") << true << false << true << u"path"_qs;
    }
    void lookup()
    {
        QFETCH(bool, besideProgram);
        QFETCH(bool, besideIsExecutable);
        QFETCH(bool, onPath);
        QFETCH(QString, found);
        // The empty folder serves as PATH in rows without a lame there, so that one installed on
        // the machine cannot be found by accident.
        QTemporaryDir programDir, pathDir, emptyDir;
        if (besideProgram) {
            QFile f(programDir.filePath(u"lame"_qs));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            if (besideIsExecutable)
                f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        if (onPath)
            writeScript(pathDir.filePath(u"lame"_qs), "exit 0");
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", (onPath ? pathDir.path() : emptyDir.path()).toLocal8Bit());
        const QString result = findLame(programDir.path());
        // PATH is put back before the comparison, because QCOMPARE leaves the function on a
        // mismatch and later tests need the real PATH to find lame.
        qputenv("PATH", savedPath);
        // The rows carry only a label, since the temporary folders get their names when the row
        // runs.
        const QString expected = found == u"program"_qs ? programDir.filePath(u"lame"_qs)
                               : found == u"path"_qs    ? pathDir.filePath(u"lame"_qs)
                                                        : QString();
        QCOMPARE(result, expected);
    }

    void arguments()
    {
        // The rate is passed in kilohertz: 22050 becomes 22.05, and 16000 below becomes 16 with no
        // decimals. The lone dash makes lame read standard input, and the output path comes last,
        // which the scripts in failures_data depend on.
        QCOMPARE(lameArguments(22050, u"64"_qs, u"/w/0001.mp3"_qs),
                 (QStringList{u"-r"_qs, u"-s"_qs, u"22.05"_qs, u"--bitwidth"_qs, u"16"_qs, u"--signed"_qs,
                              u"--little-endian"_qs, u"-m"_qs, u"m"_qs, u"-b64"_qs, u"-h"_qs, u"-"_qs,
                              u"/w/0001.mp3"_qs}));
        QCOMPARE(lameArguments(16000, u"128"_qs, u"x"_qs).at(2), u"16"_qs);
    }

    // The real lame on piped PCM: an MP3 of the chosen bitrate whose decoded
    // length is exactly what was written.
    void encodesPipedPcm_data()
    {
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<int>("kbps");
        for (const QString &b : {u"32"_qs, u"64"_qs, u"96"_qs, u"128"_qs})
            QTest::newRow(qPrintable(b)) << b << b.toInt();
    }
    void encodesPipedPcm()
    {
        QFETCH(QString, bitrate);
        QFETCH(int, kbps);
        if (realLame().isEmpty())
            QSKIP("lame is not installed");
        QTemporaryDir dir;
        LameEncoder lame(realLame());
        const QString mp3 = dir.filePath(u"out.mp3"_qs);
        const auto pcm = tone(33075, 22050); // 1.5 s
        const QString failure = encode(lame, mp3, bitrate, pcm);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const mp3check::FrameHeader h = mp3check::firstFrame(mp3);
        QVERIFY(h.valid);
        QCOMPARE(h.layer, 3);
        // 22050 Hz is one of the MPEG-2 sampling rates, so version 2 is expected here rather than
        // 1.
        QCOMPARE(h.mpegVersion, 2);
        QCOMPARE(h.sampleRate, 22050);
        QCOMPARE(h.bitrateKbps, kbps);
        QVERIFY(h.mono);
        const qint64 decoded = mp3check::decodedSamples(mp3);
        QVERIFY2(mp3check::sameLength(decoded, qint64(pcm.size())), qPrintable(QString::number(decoded)));
    }

    // The encode starts with the part and follows it while it is spoken.
    void followsThePartWhileSpoken()
    {
        if (realLame().isEmpty())
            QSKIP("lame is not installed");
        QTemporaryDir dir;
        LameEncoder lame(realLame());
        const QString mp3 = dir.filePath(u"out.mp3"_qs);
        auto pipe = std::make_shared<PcmPipe>();
        EncodeTask task;
        task.mp3Path = mp3;
        task.bitrate = u"64"_qs;
        task.input = pipe;
        auto job = lame.start(task);
        QVERIFY(!job->poll());
        qint64 written = 0;
        // Lengths run from 5000 to 5019 samples and pitches from 200 to 390 Hz, 100190 samples in
        // all, so no two writes are alike.
        for (int i = 0; i < 20; ++i) {
            const auto pcm = tone(5000 + i, 22050, 200 + 10 * i);
            QVERIFY(pipe->writePcm(reinterpret_cast<const char *>(pcm.data()), qint64(pcm.size()) * 2, nullptr));
            written += qint64(pcm.size());
            pumpEvents(10);
            QVERIFY(!job->poll()); // still open: it must not end early
        }
        // Checked before the pipe is closed; afterwards it would no longer show that samples are
        // taken during the part.
        QVERIFY(pipe->taken() > 0); // taken while the part goes on
        pipe->closePcm();
        pumpUntil([&job] { return job->poll(); });
        QVERIFY2(job->failure().isEmpty(), qPrintable(job->failure()));
        const qint64 decoded = mp3check::decodedSamples(mp3);
        QVERIFY2(mp3check::sameLength(decoded, written), qPrintable(QString::number(decoded)));
    }

    // A whole recording through the real lame, with the voice on its own
    // thread: a part many times larger than the pipe reaches its MP3 whole,
    // and no WAV is made on the way.
    void wholePartReachesTheMp3_data()
    {
        QTest::addColumn<int>("samples");
        QTest::newRow("empty part") << 0;
        QTest::newRow("one second") << 22050;
        // 1600000 samples are 3200000 bytes, about 73 seconds of sound, written in 400 pieces.
        QTest::newRow("far larger than the pipe") << 1600000;
    }
    void wholePartReachesTheMp3()
    {
        QFETCH(int, samples);
        if (realLame().isEmpty())
            QSKIP("lame is not installed");
        QTemporaryDir out, work;
        LameEncoder lame(realLame());
        BookRecording recording(lame);
        recording.setWorkRoot(work.path());
        const auto pcm = tone(samples, 22050);
        QStringList seenInWork;
        const RecordingReport report = recording.run(
            out.filePath(u"Big.mp3"_qs), u"64"_qs, -8, [&](WavFileStream &stream, qint32) {
                stream.begin(22050, nullptr);
                std::atomic<bool> done{false};
                std::thread voice([&] {
                    for (size_t at = 0; at < pcm.size(); at += 4000)
                        stream.write(pcm.data() + at, qsizetype(qMin<size_t>(4000, pcm.size() - at)));
                    done = true;
                });
                // Turns the event loop while the voice writes, and looks for WAV files at each
                // check. Names are added up, so a file that is gone by the end still counts if one
                // look caught it.
                pumpUntil([&] {
                    seenInWork += QDir(work.path()).entryList({u"*.wav"_qs}, QDir::Files, QDir::NoSort);
                    return done.load();
                });
                voice.join();
                // False says that no part follows, hence the single file expected below.
                return false;
            });
        QVERIFY2(report.problems.isEmpty(), qPrintable(report.message()));
        QCOMPARE(seenInWork, QStringList());
        QCOMPARE(report.files, QStringList{out.filePath(u"0001Big.mp3"_qs)});
        const qint64 decoded = mp3check::decodedSamples(report.files.first());
        QVERIFY2(mp3check::sameLength(decoded, samples), qPrintable(QString::number(decoded)));
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // Whatever goes wrong with the encoder comes back as a reason.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no such program
        QTest::addColumn<QString>("reason");
        // Reading all the input first makes the exit code the only thing wrong, and the line on
        // stderr has to appear in the reason.
        QTest::newRow("exit code") << QByteArray("cat >/dev/null; echo 'Could not write output' >&2; exit 3")
                                   << u"кодом 3: Could not write output"_qs;
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << u"аварийно"_qs;
        QTest::newRow("no output") << QByteArray("cat >/dev/null; exit 0") << u"не создал файл MP3"_qs;
        // Exits without reading. The 800000 bytes that failures() sends are far more than a system
        // pipe usually buffers, so the rest cannot go unnoticed.
        QTest::newRow("gone early") << QByteArray("exit 0") << u"не дочитав часть"_qs;
        // The empty loop leaves the last argument, the output path, in the variable out. The exit
        // status is success, so only a look at the file itself can reveal the garbage.
        QTest::newRow("garbage, and success")
            << QByteArray("for out; do :; done; cat >/dev/null; head -c 20000 /dev/urandom >\"$out\"") << u"не MP3"_qs;
        // The inner lame is looked up on PATH, where this script's own folder is not, so it does
        // not call itself.
        QTest::newRow("an MP3 with garbage after it")
            << QByteArray("for out; do :; done; lame \"$@\" && head -c 3000 /dev/urandom >>\"$out\"")
            << u"повреждённый MP3"_qs;
        QTest::newRow("missing program") << QByteArray() << u"не удалось запустить"_qs;
    }
    void failures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString program = dir.filePath(u"lame"_qs);
        if (!script.isEmpty())
            writeScript(program, script);
        LameEncoder lame(program);
        const QString failure = encode(lame, dir.filePath(u"out.mp3"_qs), u"64"_qs, tone(400000, 22050));
        QVERIFY2(failure.contains(reason), qPrintable(failure));
    }

    // An encoder process that ends in the middle of a part while the voice
    // is still writing into it, through the every-core encoder as the
    // program records: the recording stops naming the part, nothing is
    // filed, and neither a crash of the program nor its working folder is
    // left behind.
    void encoderEndingMidPart_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        // 200000 bytes are 100000 samples, about 4.5 seconds, so the process ends near the 46th of
        // the voice's writes of 4410 bytes.
        QTest::newRow("exits early") << QByteArray("head -c 200000 >/dev/null; exit 1") << u"кодом 1"_qs;
        QTest::newRow("crashes") << QByteArray("head -c 200000 >/dev/null; kill -SEGV $$") << u"аварийно"_qs;
    }
    void encoderEndingMidPart()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir dir, out, work;
        const QString program = dir.filePath(u"lame"_qs);
        writeScript(program, script);
        const std::shared_ptr<Mp3Encoder> encoder = everyCoreEncoder(program);
        BookRecording recording(*encoder);
        recording.setWorkRoot(work.path());
        std::atomic<bool> stopped{false};
        // Atomic because the voice thread reads the flag while the recording sets it through this
        // callback.
        recording.setStopCapture([&stopped] { stopped = true; });
        int calls = 0;
        const RecordingReport report = recording.run(
            out.filePath(u"Tale.mp3"_qs), u"64"_qs, 8, [&](WavFileStream &stream, qint32) {
                ++calls;
                stream.begin(22050, nullptr);
                std::atomic<bool> done{false};
                std::thread voice([&stream, &done, &stopped] {
                    const std::vector<qint16> pcm = tone(2205, 22050);
                    // Up to 2000 tenths of a second, 200 seconds in all, so the encoder ends long
                    // before the voice would. The loop leaves early on the stop flag or a refused
                    // write.
                    for (int i = 0; i < 2000 && !stopped && stream.write(pcm.data(), qsizetype(pcm.size())); ++i) {
                    }
                    done = true;
                });
                pumpUntil([&done] { return done.load(); });
                voice.join();
                // Asks for another part unless the capture was stopped, so the single call checked
                // below shows that the stop arrived during this part.
                return !stopped.load();
            });
        QCOMPARE(calls, 1);
        QVERIFY2(report.message().contains(u"0001Tale.mp3"_qs), qPrintable(report.message()));
        QVERIFY2(report.message().contains(reason), qPrintable(report.message()));
        QVERIFY(report.files.isEmpty());
        QVERIFY(QDir(out.path()).isEmpty());
        QVERIFY(QDir(work.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLameEncoder)
#include "tst_lameencoder.moc"
