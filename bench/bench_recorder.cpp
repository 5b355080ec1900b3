// Recording throughput: a Russian text spoken by espeak-ng (through the
// library, sentence by sentence, as the reader hands sentences to the voice)
// into numbered MP3 parts by the recorder's own pipeline. Prints the seconds
// of audio recorded per wall-clock second and the peak memory.
//
//   bench_recorder --text BOOK.txt [--bytes N] [--minutes M] [--encoders one|every-core] --out DIR
// "every-core" (the default) is the program's own encoder: each part cut
// into stretches encoded on every core; "one" is a single lame per part.
//
// run_recorder_bench.sh runs it beside `espeak-ng | lame` on the same text.

#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartNaming.h"
#include "tests/support/EspeakCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>

using namespace recorder;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString textPath, outDir;
    qint64 bytes = -1;
    QString minutes = QStringLiteral("0");
    QString encoders = QStringLiteral("every-core");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--text")
            textPath = args[i + 1];
        else if (args[i] == u"--bytes")
            bytes = args[i + 1].toLongLong();
        else if (args[i] == u"--minutes")
            minutes = args[i + 1];
        else if (args[i] == u"--encoders")
            encoders = args[i + 1];
        else if (args[i] == u"--out")
            outDir = args[i + 1];
    }
    QFile file(textPath);
    if (textPath.isEmpty() || outDir.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: bench_recorder --text BOOK.txt [--bytes N] [--minutes M] --out DIR\n");
        return 2;
    }
    const QString text = QString::fromUtf8(bytes >= 0 ? file.read(bytes) : file.readAll());
    file.close();
    const QString lamePath = findLame(QCoreApplication::applicationDirPath());
    if (lamePath.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missingEncoderMessage()));
        return 1;
    }
    QDir().mkpath(outDir);

    std::shared_ptr<Mp3Encoder> lame = encoders == u"one"
        ? std::make_shared<LameEncoder>(lamePath)
        : LameEncoderProvider(QCoreApplication::applicationDirPath()).encoder();
    BookRecording recording(*lame);
    EspeakCapture voice(text);
    qint64 samples = 0;
    int parts = 0;
    QElapsedTimer clock;
    clock.start();
    const RecordingReport report = recording.run(
        QDir(outDir).filePath(QStringLiteral("Book.mp3")), QStringLiteral("64"),
        sentenceBudget(parsePartMinutes(minutes)), [&](WavFileStream &stream, qint32 budget) {
            const bool more = voice.capture(stream, budget);
            samples += stream.dataBytes() / 2;
            ++parts;
            return more;
        });
    const double wall = clock.nsecsElapsed() / 1e9;

    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    const double audio = double(samples) / WavFileStream::kDefaultSampleRate;
    std::printf("text_chars: %lld\n", (long long)text.size());
    std::printf("sentences: %d\n", voice.sentencesSpoken());
    std::printf("parts: %lld (captured %d)\n", (long long)report.files.size(), parts);
    std::printf("audio_seconds: %.1f\n", audio);
    std::printf("wall_seconds: %.2f\n", wall);
    std::printf("audio_per_wall: %.1f\n", audio / wall);
    auto cpu = [](const rusage &u) {
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    std::printf("cpu_seconds: %.2f (voice and feeding %.2f, encoders %.2f)\n", cpu(self) + cpu(children),
                cpu(self), cpu(children));
    std::printf("peak_rss_mb: %.1f\n", self.ru_maxrss / 1024.0);
    std::printf("peak_rss_encoder_mb: %.1f\n", children.ru_maxrss / 1024.0);
    if (!report.problems.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(report.message()));
        return 1;
    }
    return 0;
}
