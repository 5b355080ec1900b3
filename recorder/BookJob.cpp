/*
 * Turns one book file into tagged audio parts with no window involved: the text is loaded, put
 * through the rule lines, spoken by a voice and piped part by part into an encoder, and the filed
 * parts are then tagged and listed in a playlist. SentenceCapture and BookRecording meet in the
 * lambda handed to run(), which fills one part's stream per call and keeps the count that later
 * decides success. An AppError or standard exception on the way becomes a line in the result's
 * problems instead of leaving recordBookFile.
 */
#include "recorder/BookJob.h"

#include "base/AppError.h"
#include "recorder/AudiobookTags.h"
#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartNaming.h"
#include "recorder/SentenceCapture.h"
#include "rules/ReplacementRule.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/BookFile.h"
#include "text/ExtractDocumentText.h"
#include "text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace recorder {

QString loadBookText(const QString &path, DocumentInfo *info)
{
    QFile file(path);
    // Opened only to learn whether it can be read and to have the system's reason for the message;
    // the loaders below get the path, not this handle.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удалось открыть файл %1 (%2)")
                           .arg(QDir::toNativeSeparators(path),
                                QFileInfo::exists(path) ? file.errorString() : QStringLiteral("нет такого файла")));
    file.close();
    if (bookfile::isPlainText(path)) {
        *info = completedInfo({}, path);
        return bookfile::load(path);
    }
    QString text;
    extraction::Sink sink;
    sink.append = [&text](QStringView line) {
        // The break goes before a line, not after it, so the text has none at its end, and empty
        // lines that arrive before any text leave no trace.
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += textcodec::normalizeLineBreaks(line.toString());
    };
    const extraction::Result result = extraction::ExtractDocumentText(path, sink);
    *info = result.info;
    // Text of nothing but white space counts as none. The extractor's own explanation is
    // preferred, and the general sentence is used only when it has none.
    if (text.trimmed().isEmpty()) {
        const QString why = extraction::outcomeMessage(path, result);
        throw AppError(!why.isEmpty() ? why
                                      : QStringLiteral("В файле %1 не найден текст: этот вид документов не читается.")
                                            .arg(QDir::toNativeSeparators(path)));
    }
    return text;
}

// An empty outputFolder means beside the book. The book's own file name, extension included, goes
// into normaliseTargetName.
QString bookTarget(const QString &book, const QString &outputFolder)
{
    const QFileInfo file(book);
    const QString folder = outputFolder.isEmpty() ? file.absolutePath() : QDir(outputFolder).absolutePath();
    return normaliseTargetName(QDir(folder).filePath(file.fileName()));
}

BookJobResult recordBookFile(const QString &book, const BookJobOptions &options,
                             std::shared_ptr<SpeechEngine> engine, const BookJobEvents &events)
{
    BookJobResult result;
    try {
        DocumentInfo info;
        QString text = loadBookText(book, &info);
        // Order matters: each rule works on the text the previous one left.
        for (const QString &rule : options.ruleLines)
            text = rules::applyRuleLine(text, rule);

        const QString target = bookTarget(book, options.outputFolder);
        SpVoice voice(std::move(engine), nullptr,
                      std::make_shared<ExceptionFile>(options.dictionary.isEmpty() ? ExceptionFile::standardPath()
                                                                                   : options.dictionary));
        voice.setVoice(options.voice);
        voice.setRate(options.rate);
        // Once this exception leaves the capture, run() finishes the queued parts and rethrows it
        // to the catch below.
        voice.setFailureHandler([](const QString &call, const QString &reason) {
            throw AppError(QStringLiteral("Голос не смог произнести текст (%1: %2)").arg(call, reason));
        });
        SentenceCapture capture(voice, text);
        if (events.progress)
            capture.setProgress(events.progress);

        const std::shared_ptr<Mp3Encoder> encoder = everyCoreEncoder(options.lame);
        BookRecording recording(*encoder);
        // Working files beside the parts: a part is filed by a rename on the
        // same disk, and a full disk shows where the parts go.
        recording.setWorkRoot(QFileInfo(target).absolutePath());
        recording.setSampleRate(voice.sampleRate());
        recording.setStopCapture([&capture] { capture.stop(); });
        int captured = 0;
        bool silentLast = false;
        // Zero minutes is replaced by the largest int, which puts the part limit out of reach in
        // place of a limit of nothing.
        const RecordingReport report = recording.run(
            target, options.bitrate, sentenceBudget(options.partMinutes == 0 ? 2147483647 : options.partMinutes),
            [&](WavFileStream &stream, qint32 budget) {
                ++captured;
                if (events.partStarted)
                    events.partStarted(captured);
                const bool more = capture.capture(stream, budget);
                // The same test by which run() drops an empty last part; the first part is kept
                // even when silent.
                silentLast = !more && captured > 1 && stream.dataBytes() == 0;
                return more;
            });
        // Stored before tagging, so the files are still reported should finishAudiobook throw.
        result.files = report.files;
        result.problems = report.problems;
        const AudiobookResult finished = finishAudiobook(target, report.files, info);
        result.playlist = finished.playlist;
        result.problems += finished.problems;
        // With three parts captured and the third silent, two files are expected; fewer means that
        // a part was lost.
        const int expected = captured - (silentLast ? 1 : 0);
        result.recorded = capture.finished() && result.files.size() == expected && finished.problems.isEmpty()
            && !result.playlist.isEmpty();
        if (result.recorded && events.progress)
            events.progress(1.0);
    } catch (const AppError &error) {
        result.problems << error.message();
    } catch (const std::exception &error) {
        result.problems << QString::fromLocal8Bit(error.what());
    }
    return result;
}

} // namespace recorder
