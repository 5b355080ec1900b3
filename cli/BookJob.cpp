/*
 * Takes one book from its path to a finished recording: the text is loaded, rewritten by the
 * rules, and given with a voice and an encoder to a RecordingSession. The rules run before the
 * session is made and chapter positions move with them, so the session gets contents that match
 * its text. What is learned on the way gathers in one BookJobResult, where exceptions caught here
 * become problems.
 */
#include "cli/BookJob.h"

#include "base/AppError.h"
#include "recorder/AudiobookTags.h"
#include "recorder/PartNaming.h"
#include "recorder/RecordingSession.h"
#include "rules/ReplacementRule.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/BookFile.h"
#include "text/ExtractDocumentText.h"
#include "text/TextCodec.h"
#include "text/TextHeadings.h"

#include <QDir>
#include <QFileInfo>

namespace recorder {

namespace {

QList<qsizetype> lineStarts(QStringView text)
{
    QList<qsizetype> starts{0};
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1))
        starts.append(at + 1);
    return starts;
}

// A rule is one line of its file, so it neither adds nor removes a line
// break: a chapter keeps its line and its place in that line, whatever the
// rules make of the text before it. Positions count a line break as two
// characters, so line i begins at starts[i] + i.
void applyRulesKeepingChapters(QString &text, const QStringList &ruleLines, QList<ContentsEntry> &contents)
{
    if (ruleLines.isEmpty())
        return;
    struct Place
    {
        qsizetype line;
        qint64 column;
    };
    const QList<qsizetype> before = lineStarts(text);
    QList<Place> places;
    for (const ContentsEntry &entry : std::as_const(contents)) {
        qsizetype low = 0, high = before.size(); // the first line beginning after the entry
        while (low < high) {
            const qsizetype mid = (low + high) / 2;
            if (before[mid] + mid <= entry.position)
                low = mid + 1;
            else
                high = mid;
        }
        // low is 0 only for a negative position, which is taken as the start of the text.
        const qsizetype line = qMax<qsizetype>(0, low - 1);
        places.append({line, qMax<qint64>(0, entry.position - (before[line] + line))});
    }
    for (const QString &rule : ruleLines)
        text = rules::applyRuleLine(text, rule);
    const QList<qsizetype> after = lineStarts(text);
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const qsizetype line = qMin(places[i].line, after.size() - 1);
        const qsizetype end = line + 1 < after.size() ? after[line + 1] - 1 : text.size();
        contents[i].position = after[line] + line + qMin<qint64>(places[i].column, end - after[line]);
    }
}

} // namespace

QString bookTarget(const QString &book, const QString &outputFolder)
{
    const QFileInfo file(book);
    const QString folder = outputFolder.isEmpty() ? file.absolutePath() : QDir(outputFolder).absolutePath();
    // A newline or an escape in a book's name has no place in the parts'.
    return normaliseTargetName(QDir(folder).filePath(withoutControls(file.fileName())));
}

BookJobResult recordBookFile(const QString &book, const BookJobOptions &options,
                             std::shared_ptr<SpeechEngine> engine, const BookJobEvents &events)
{
    BookJobResult result;
    try {
        DocumentInfo info;
        // The reason for a cut text goes straight into result, so it reaches the caller even when
        // a later step throws.
        QString text = loadBookText(book, &info, options.russian, &result.incomplete, {}, events.stopRequested);
        // Stopping here leaves recorded false and adds no problem; the caller must ask its own
        // stop check to tell this from a failure.
        if (events.stopRequested && events.stopRequested())
            return result;
        if (!options.title.isEmpty())
            info.title = options.title;
        if (!options.author.isEmpty())
            info.author = options.author;
        applyRulesKeepingChapters(text, options.ruleLines, info.contents);

        const QString dictionary = options.dictionary.isEmpty() ? ExceptionFile::standardPath() : options.dictionary;
        // Each call makes a separate voice on the same engine, for this function and for the
        // session's workers. It captures locals by reference, so it must not be called after this
        // function returns.
        auto makeVoice = [&] {
            auto made = std::make_unique<SpVoice>(engine, nullptr, std::make_shared<ExceptionFile>(dictionary));
            made->setVoice(options.voice);
            made->setRate(options.rate);
            made->setFrontEnd(!options.asPrinted);
            made->setFailureHandler([](const QString &call, const QString &reason) {
                throw AppError(QStringLiteral("Голос не смог произнести текст (%1: %2)").arg(call, reason));
            });
            return made;
        };
        const std::unique_ptr<SpVoice> madeVoice = makeVoice();
        SpVoice &voice = *madeVoice;
        const OutputFormat &format = mp3Format();
        RecordingSession session(voice, text, info, format);
        session.setCutOffOnStop(true);
        session.setWorkerVoices(makeVoice);
        session.setStopRequested(events.stopRequested);
        session.setPartStarted(events.partStarted);
        session.setProgress(events.progress);
        SessionOptions asked;
        asked.target = bookTarget(book, options.outputFolder);
        asked.bitrate = options.bitrate;
        asked.partMinutes = options.partMinutes;
        asked.partPerChapter = options.partPerChapter;
        asked.chaptersFrom = options.chaptersFrom;
        asked.chaptersTo = options.chaptersTo;
        asked.resume = options.resume;
        const std::shared_ptr<Mp3Encoder> encoder = format.encoder(options.lame);
        const SessionResult recorded = session.run(asked, *encoder);
        // Copied only once run has returned: if it throws, files and playlist stay empty.
        result.files = recorded.files;
        result.playlist = recorded.playlist;
        result.problems = recorded.problems;
        result.notes = recorded.notes;
        result.recorded = recorded.recorded;
        // The handler is optional, and calling an empty std::function would throw.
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
