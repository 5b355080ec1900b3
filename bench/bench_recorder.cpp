// Recording throughput of the program's own path: the book read as the
// command-line recorder reads it, spoken by the real voice sentence by
// sentence, encoded into numbered MP3 parts, tagged, with a playlist. Prints the seconds of audio
// recorded per wall-clock second, the CPU time and the peak memory.
//
//   bench_recorder --text BOOK.txt [--voice espeak|rhvoice] [--minutes M]
//                  [--encoders every-core|one|N] [--stretch SECONDS] --out DIR
//   bench_recorder --text BOOK.txt [--voice ...] --synthesis-only FILE.raw
// "every-core" (the default) is the program's own encoder; "one" is a single
// lame per part; N stretch encoders at once, cut at --stretch seconds, try
// other settings of the program's encoder. --synthesis-only speaks the book
// on one thread, as the recorder's sentence walk does, into raw PCM and
// prints the CPU seconds that took: with lame alone on that file, the two
// halves of the work a recording has to do.
//
// run_recorder_bench.sh runs it beside `espeak-ng | lame` on the same text.

#include "recorder/AudiobookTags.h"
#include "cli/BookJob.h"
#include "recorder/BookRecording.h"
#include "cli/CommandLineOptions.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartCutter.h"
#include "recorder/PartNaming.h"
#include "recorder/SentenceCapture.h"
#include "recorder/StretchEncoder.h"
#include "speech/EspeakEngine.h"
#ifdef VILMERU_HAVE_RHVOICE
#include "speech/RhvoiceEngine.h"
#endif
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

using namespace recorder;

namespace {

double cpuSeconds(const rusage &u)
{
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::shared_ptr<Mp3Encoder> encoderFor(const QString &lame, const QString &encoders, int stretchSeconds)
{
    if (encoders == u"one")
        return std::make_shared<LameEncoder>(lame);
    StretchEncoder::Options options = everyCoreOptions();
    if (encoders != u"every-core")
        options.encoders = qMax(1, encoders.toInt());
    if (stretchSeconds > 0)
        options.stretchSeconds = stretchSeconds;
    return std::make_shared<StretchEncoder>(std::make_shared<LameEncoder>(lame), options);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString textPath, outDir;
    QString minutes = QStringLiteral("0");
    QString encoders = QStringLiteral("every-core");
    QString engineName = QStringLiteral("espeak");
    QString synthesisOnly;
    int stretchSeconds = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--text")
            textPath = args[i + 1];
        else if (args[i] == u"--minutes")
            minutes = args[i + 1];
        else if (args[i] == u"--encoders")
            encoders = args[i + 1];
        else if (args[i] == u"--stretch")
            stretchSeconds = args[i + 1].toInt();
        else if (args[i] == u"--out")
            outDir = args[i + 1];
        else if (args[i] == u"--voice")
            engineName = args[i + 1];
        else if (args[i] == u"--synthesis-only")
            synthesisOnly = args[i + 1];
    }
    if (!synthesisOnly.isEmpty())
        outDir = QFileInfo(synthesisOnly).absolutePath();
    if (textPath.isEmpty() || outDir.isEmpty()) {
        std::fprintf(stderr, "usage: bench_recorder --text BOOK.txt [--minutes M] [--encoders every-core|one|N] "
                             "[--stretch SECONDS] --out DIR\n");
        return 2;
    }
    const QString lamePath = findLame(QCoreApplication::applicationDirPath());
    if (lamePath.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missingEncoderMessage()));
        return 1;
    }
    QDir().mkpath(outDir);

    try {
        DocumentInfo info;
        const QString text = loadBookText(textPath, &info);
        std::shared_ptr<SpeechEngine> engine;
        if (engineName == u"espeak")
            engine = std::make_shared<EspeakEngine>();
#ifdef VILMERU_HAVE_RHVOICE
        else if (engineName == u"rhvoice")
            engine = std::make_shared<RhvoiceEngine>();
#endif
        if (!engine) {
            std::fprintf(stderr, "no such engine in this build: %s\n", qPrintable(engineName));
            return 2;
        }
        QList<VoiceToken> voices;
        QString error;
        if (!engine->listVoices(&voices, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // No dictionary: the figures are the voice's own.
        const VoiceToken token = chooseVoice(voices, QString());
        auto makeVoice = [&] {
            auto made = std::make_unique<SpVoice>(
                engine, nullptr, std::make_shared<ExceptionFile>(QDir(outDir).filePath(u"none.txt"_qs)));
            made->setVoice(token);
            return made;
        };
        const std::unique_ptr<SpVoice> madeVoice = makeVoice();
        SpVoice &voice = *madeVoice;
        SentenceCapture capture(voice, text);
        if (!synthesisOnly.isEmpty()) {
            // One voice, the whole book, into a file: what speaking costs.
            WavFileStream stream;
            QString openError;
            if (!stream.Open(synthesisOnly, &openError)) {
                std::fprintf(stderr, "%s\n", qPrintable(openError));
                return 1;
            }
            QElapsedTimer clock;
            clock.start();
            capture.capture(stream, 0);
            stream.Close();
            rusage self{};
            getrusage(RUSAGE_SELF, &self);
            std::printf("audio_seconds: %.1f\n", double(stream.dataBytes()) / 2 / voice.sampleRate());
            std::printf("sample_rate: %d\n", voice.sampleRate());
            std::printf("synthesis_cpu_seconds: %.2f\n", cpuSeconds(self));
            std::printf("wall_seconds: %.2f\n", clock.nsecsElapsed() / 1e9);
            return 0;
        }
        capture.setWorkerVoices(makeVoice);
        PartCutter cutter(PartCutter::samplesOf(parsePartMinutes(minutes), voice.sampleRate()), voice.sampleRate(),
                          info.contents, false, completedInfo(info, textPath).title);
        capture.setCutter(&cutter);
        const std::shared_ptr<Mp3Encoder> encoder = encoderFor(lamePath, encoders, stretchSeconds);
        BookRecording recording(*encoder);
        recording.setSampleRate(voice.sampleRate());
        recording.setPartCutter(&cutter);
        qint64 samples = 0;
        QElapsedTimer clock;
        clock.start();
        const QString target = QDir(outDir).filePath(u"Book.mp3"_qs);
        RecordingReport report = recording.run(
            target, u"64"_qs, 0, [&](WavFileStream &stream, qint32 budget) {
                const bool more = capture.capture(stream, budget);
                samples += stream.dataBytes() / 2;
                return more;
            });
        // Tagged, with a playlist, as every recording is.
        const qint64 recorded = clock.nsecsElapsed();
        report.problems += finishAudiobook(target, report.files, info).problems;
        const double wall = clock.nsecsElapsed() / 1e9;
        const double finishing = wall - recorded / 1e9;

        rusage self{}, children{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        const double audio = double(samples) / voice.sampleRate();
        std::printf("voice: %s, %d speaking threads\n", qPrintable(voice.Voice().description),
                    capture.speakingThreads());
        std::printf("text_chars: %lld\n", (long long)text.size());
        std::printf("parts: %lld\n", (long long)report.files.size());
        std::printf("audio_seconds: %.1f\n", audio);
        std::printf("wall_seconds: %.2f\n", wall);
        std::printf("audio_per_wall: %.1f\n", audio / wall);
        std::printf("tagging_seconds: %.2f\n", finishing);
        std::printf("cpu_seconds: %.2f (voice and feeding %.2f, encoders %.2f)\n",
                    cpuSeconds(self) + cpuSeconds(children), cpuSeconds(self), cpuSeconds(children));
        std::printf("peak_rss_mb: %.1f\n", self.ru_maxrss / 1024.0);
        std::printf("peak_rss_encoder_mb: %.1f\n", children.ru_maxrss / 1024.0);
        if (!report.problems.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(report.message()));
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
