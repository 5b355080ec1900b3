/*
 * Records a book, or some of its chapters, into numbered parts with a playlist, and can go on with
 * an interrupted recording. run() works out the range, claims a playlist or takes up an old one,
 * and sets the capture and the cutter to the starting position. BookRecording then drives two
 * callbacks: one captures a part and keeps a Snapshot, the other adds the filed part to the
 * playlist and the resume record. At the end finishAudiobook() completes the set. identity() ties
 * a resume record to the text and settings it was made with.
 */
#include "recorder/RecordingSession.h"

#include "base/AppError.h"
#include "recorder/AudiobookTags.h"
#include "recorder/BookRecording.h"
#include "recorder/PartCutter.h"
#include "recorder/PartNaming.h"
#include "recorder/ResumeRecord.h"
#include "recorder/SentenceCapture.h"
#include "speech/SpVoice.h"
#include "text/PluralForms.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <optional>

namespace recorder {

namespace {

// The index in the '\n' text of a CR LF position.
qsizetype plainIndex(const QString &plain, qint64 crlf)
{
    // A line break counts as two positions: in "a\nb" position 3 gives index 2, the "b". A
    // position past the end gives the text's size.
    qsizetype i = 0;
    for (qint64 at = 0; i < plain.size() && at < crlf; ++i)
        at += plain.at(i) == QLatin1Char('\n') ? 2 : 1;
    return i;
}

qint64 crlfLength(QStringView plain)
{
    return plain.size() + plain.count(QLatin1Char('\n'));
}

// The stretch of the text a recording of some chapters speaks, and the
// number its first part has in a recording of the whole book.
struct Range
{
    qint64 start = 0;  // CR LF positions
    qint64 end = -1;   // -1: the text's end
    int firstPart = 1;
    bool whole = true;
};

Range chapterRange(const QString &text, const QList<ContentsEntry> &contents, const SessionOptions &options)
{
    Range range;
    if (options.chaptersFrom <= 0 && options.chaptersTo <= 0)
        return range;
    const int count = int(contents.size());
    // An open side reaches to the first or last chapter: only "from 3" in a book of 10 means 3 to
    // 10.
    const int from = options.chaptersFrom > 0 ? options.chaptersFrom : 1;
    const int to = options.chaptersTo > 0 ? options.chaptersTo : count;
    if (count == 0)
        throw AppError(QStringLiteral("В книге нет оглавления: главы с %1 по %2 записать нельзя.").arg(from).arg(to));
    if (to < from || to > count)
        throw AppError(QStringLiteral("В книге %1: главы с %2 по %3 записать нельзя.")
                           .arg(plural::counted(count, u"глава", u"главы", u"глав"))
                           .arg(from)
                           .arg(to));
    range.whole = false;
    // Chapters count from 1, and a range ends where the next chapter begins: 2 to 3 of 5 runs from
    // contents[1] to contents[3].
    range.start = contents[from - 1].position;
    range.end = to < count ? contents[to].position : -1;
    // The contents need not be in text order, so the end can come before the start.
    if (range.end >= 0 && range.end < range.start)
        throw AppError(QStringLiteral("Главы с %1 по %2 идут в книге не по порядку оглавления: записать их нельзя.")
                           .arg(from)
                           .arg(to));
    // With a part per chapter the part numbers are those of the whole book:
    // a part for the words before the first chapter, then one for every
    // place a chapter begins at.
    if (options.partPerChapter) {
        qint64 first = range.start;
        QList<qint64> before;
        for (const ContentsEntry &entry : contents) {
            first = qMin(first, entry.position);
            // Chapters that begin at the same place share one part, so each position counts once.
            if (entry.position < range.start && !before.contains(entry.position))
                before.append(entry.position);
        }
        const QStringView preamble = QStringView(text).left(plainIndex(text, first));
        // Words before the first chapter make a part only if they hold a letter or digit; blanks
        // and punctuation do not.
        const bool spoken = std::any_of(preamble.begin(), preamble.end(), [](QChar c) { return c.isLetterOrNumber(); });
        // With chapters at 100, 500, 500 and 900 and a start at 900, two places come before; with
        // a spoken preamble the first part is 1 + 2 + 1 = 4.
        range.firstPart = 1 + int(before.size()) + (spoken ? 1 : 0);
    }
    return range;
}

// The interrupted recordings of a target: its playlist, "Tale (2).m3u8"...
// the last one that left a record.
struct Interrupted
{
    QString playlist;
    ResumeRecord record;
};

std::optional<Interrupted> findInterrupted(const QString &target)
{
    std::optional<Interrupted> found;
    const QString own = playlistFileName(target);
    // Stops at the first name with no playlist. Playlists without a record are passed over, and a
    // later record replaces an earlier one, so the highest number wins.
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString playlist = attempt == 1 ? own : alternativeFileName(own, attempt);
        if (!QFileInfo::exists(playlist))
            break;
        if (std::optional<ResumeRecord> record = readResumeRecord(playlist))
            found = Interrupted{playlist, *record};
    }
    return found;
}

// "Tale (2).m3u8" -> "Tale (2).mp3", as the playlist was claimed.
QString targetOf(const QString &playlist, const QString &target)
{
    const QString suffix = target.mid(target.lastIndexOf(QLatin1Char('.')));
    // Five is the length of ".m3u8".
    return playlist.left(playlist.size() - 5) + suffix;
}

// Where capture stood right after a part. Filing comes later, when capture may already be in the
// next part, so the state is kept here until the part can go into the resume record.
struct Snapshot
{
    sentences::Position next;
    CutterState cut;
    bool whole = false; // ended by its length, its chapter or the text's end, not by a stop
};

} // namespace

RecordingSession::RecordingSession(SpVoice &voice, const QString &text, const DocumentInfo &info,
                                   const OutputFormat &format)
    : m_voice(voice), m_text(text), m_info(info), m_format(format)
{
}

QByteArray RecordingSession::identity(const SessionOptions &options) const
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Hashes the text's UTF-16 units, two bytes each.
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(m_text.constData()), m_text.size() * 2));
    // Whatever is listed here must be equal for a recording to be resumed; adding or reordering an
    // entry makes existing records stop matching. Negative chapter numbers are hashed as 0, since
    // chapterRange() treats both as not set.
    QStringList settings{m_info.title, m_voice.Voice().key(), QString::number(m_voice.Rate()),
                         QString::number(m_voice.frontEnd()), QString::number(m_voice.sampleRate()),
                         m_format.name(), options.bitrate,
                         QString::number(PartCutter::samplesOf(options.partMinutes, 1)),
                         QString::number(options.partPerChapter), QString::number(qMax(0, options.chaptersFrom)),
                         QString::number(qMax(0, options.chaptersTo))};
    for (const ContentsEntry &entry : m_info.contents)
        settings << QString::number(entry.position) << entry.title;
    // The zero character between entries keeps "ab", "c" apart from "a", "bc".
    hash.addData(settings.join(QChar(0)).toUtf8());
    return hash.result();
}

int RecordingSession::interruptedParts(const SessionOptions &options) const
{
    const std::optional<Interrupted> found = findInterrupted(options.target);
    if (!found || found->record.identity != identity(options) || found->record.parts.isEmpty())
        return 0;
    // The number of the last recorded part: a first part of 4 with 3 parts gives 6.
    return found->record.firstPart + int(found->record.parts.size()) - 1;
}

SessionResult RecordingSession::run(const SessionOptions &options, Mp3Encoder &encoder)
{
    if (!m_format.offers(options.bitrate))
        throw AppError(QStringLiteral("Битрейт «%1» не поддерживается").arg(options.bitrate));
    // Throws for an impossible range before a playlist is claimed, so a refused request leaves no
    // file behind.
    const Range range = chapterRange(m_text, m_info.contents, options);
    ResumeRecord record;
    record.identity = identity(options);
    record.firstPart = range.firstPart;

    // The playlist is made first: its name, and the parts' after it, are
    // this recording's alone. A resumed recording goes on with its own.
    PlaylistClaim claim;
    // When resuming is asked for but no record is found, the recording starts as a new one.
    const std::optional<Interrupted> found = options.resume ? findInterrupted(options.target) : std::nullopt;
    if (found) {
        const QString folder = QFileInfo(found->playlist).absolutePath();
        if (found->record.identity != record.identity)
            throw AppError(QStringLiteral("Прерванная запись «%1» сделана с другим текстом или другими настройками "
                                          "(голос, темп, битрейт, длина частей, главы); продолжить её нельзя, "
                                          "чтобы не смешать две записи. Запишите книгу заново.")
                               .arg(QDir::toNativeSeparators(found->playlist)));
        // All recorded parts are checked before the first file is removed below, so a refused
        // resume deletes nothing.
        for (const ResumePart &part : found->record.parts) {
            const QString path = QDir(folder).filePath(part.file);
            QString why;
            if (!QFileInfo::exists(path))
                throw AppError(QStringLiteral("Части «%1» прерванной записи больше нет; продолжить запись нельзя. "
                                              "Запишите книгу заново.")
                                   .arg(QDir::toNativeSeparators(path)));
            if (!m_format.validate(path, &why))
                throw AppError(QStringLiteral("Часть «%1» прерванной записи повреждена (%2); продолжить запись нельзя. "
                                              "Запишите книгу заново.")
                                   .arg(QDir::toNativeSeparators(path), why));
        }
        // A part a stop cut short is this recording's own: it is made again,
        // whole; so are the parts filed in the moment between their filing
        // and the record of it, when the recording was killed then.
        for (const QString &file : found->record.unfinished)
            QFile::remove(QDir(folder).filePath(file));
        const QString claimed = targetOf(found->playlist, options.target);
        const int next = found->record.firstPart + int(found->record.parts.size());
        // With parts 1 to 5 recorded this looks at 6 and 7. A file left there would hold the name
        // the new part is to get.
        for (int number = next; number < next + 2; ++number) {
            // A link or folder under that name is left alone.
            const QFileInfo left(partFileName(claimed, number));
            if (left.isFile() && !left.isSymLink())
                QFile::remove(left.filePath());
        }
        record = found->record;
        // Has to be emptied: the callback below adds to record.parts only while unfinished is
        // empty.
        record.unfinished.clear();
        claim = {found->playlist, targetOf(found->playlist, options.target)};
    } else {
        claim = claimPlaylist(options.target);
    }
    SessionResult result;
    result.target = claim.target;
    result.resumedAfter = int(record.parts.size());
    const QString folder = QFileInfo(claim.playlist).absolutePath();
    QStringList files;
    for (const ResumePart &part : std::as_const(record.parts))
        files << QDir(folder).filePath(part.file);
    // Runs on every way out, exceptions included: a newly claimed playlist is removed if no part
    // was filed and none was finished; a resumed one stays. Declared after the variables it refers
    // to, so they still exist when it runs.
    auto unclaim = qScopeGuard([&] {
        if (result.playlist.isEmpty() && files.isEmpty() && !found)
            QFile::remove(claim.playlist);
    });

    // Only the end is cut off, so positions in the shortened text are still those of the whole
    // book. The copy is a named variable because spoken may refer to it until run() returns.
    const QString chapters = range.end >= 0 ? m_text.left(plainIndex(m_text, range.end)) : QString();
    const QString &spoken = range.end >= 0 ? chapters : m_text;
    SentenceCapture capture(m_voice, spoken);
    capture.setHeadings(m_info.contents);
    if (m_makeVoice)
        capture.setWorkerVoices(m_makeVoice);
    if (m_stopRequested)
        capture.setStopRequested(m_stopRequested);
    // A book that names none is titled by the name asked for, not by the
    // free one its files took ("Tale", not "Tale (2)").
    const DocumentInfo details = completedInfo(m_info, options.target);
    const QString &title = details.title;
    const int rate = m_voice.sampleRate();
    // Gets the contents of the whole book, even for a range, as their positions are the book's.
    PartCutter cutter(PartCutter::samplesOf(options.partMinutes, rate), rate, m_info.contents, options.partPerChapter,
                      title);
    capture.setCutter(&cutter);
    if (!record.parts.isEmpty()) {
        const ResumePart &last = record.parts.constLast();
        QList<PartContents> before;
        for (const ResumePart &part : std::as_const(record.parts))
            before << part.contents;
        // Capture goes on right after the last recorded part. The cutter also gets the contents of
        // the earlier parts, so that cutter.parts() covers the recording from record.firstPart on.
        capture.setPosition(last.next);
        cutter.resume(last.cut, before);
    } else if (!range.whole) {
        const QList<ContentsEntry> &sorted = cutter.chapters();
        // Counts the chapters before the range. With chapters at 0, 400 and 900 and a start at
        // 900, next is 2 and the chapter before it, index 1, gives the title; with none before,
        // the book's title is used.
        const int next = int(std::count_if(sorted.begin(), sorted.end(),
                                           [&](const ContentsEntry &e) { return e.position < range.start; }));
        cutter.resume({next, next - 1, next > 0 ? sorted[next - 1].title : title}, {});
        capture.setPosition({qint32(range.start), qint32(range.start + 1)});
    }
    const qint64 length = crlfLength(spoken);
    if (m_progress)
        capture.setProgress([&](double done) {
            // done is a share of the text from its beginning, so it is rescaled to the range:
            // length 1000, start 600 and done 0.8 give 200 / 400 = 0.5. The minimum of 1 avoids
            // dividing by zero.
            const double span = double(qMax<qint64>(1, length - range.start));
            m_progress(qBound(0.0, (done * double(length) - double(range.start)) / span, 1.0));
        });

    // A first part of 4 with 3 already recorded goes on at 7.
    const int first = record.firstPart + int(record.parts.size());
    BookRecording recording(encoder);
    recording.setFormat(m_format);
    recording.setSampleRate(rate);
    recording.setPartCutter(&cutter);
    recording.setFirstPart(first);
    recording.setStopCapture([&] {
        // Read when the stop happens, not when the callback is set.
        if (m_cutOff)
            capture.stopNow();
        else
            capture.stop();
    });
    if (m_stopRequested)
        recording.setStopRequested(m_stopRequested);
    QList<Snapshot> snapshots;
    bool told = false;
    recording.setPartFiled([&](const QString &file) {
        // Must be taken before the file is added: with 5 resumed parts the first new one gets
        // index 0, which is also its place in snapshots.
        const int index = int(files.size()) - result.resumedAfter;
        const int number = first + index;
        files << file;
        // The final titles ("часть K") are known at the end; the playlist
        // is written whole then.
        const QList<PartContents> &parts = cutter.parts();
        // Counts from the recording's first part, resumed ones included, as cutter.parts() does;
        // index counts only this run's.
        const int at = number - record.firstPart;
        const bool known = at < parts.size();
        appendToPlaylist(claim.playlist, file,
                         partTitle(options.partPerChapter && known ? parts[at].chapterTitle : title, number, number + 1));
        // Resuming starts from the last recorded part, so the list may have no gap: after one part
        // goes to unfinished, all later ones do too, and a resumed run makes them again.
        if (index < snapshots.size() && snapshots[index].whole && known && record.unfinished.isEmpty())
            record.parts.append({QFileInfo(file).fileName(), snapshots[index].next, snapshots[index].cut, parts[at]});
        else
            record.unfinished.append(QFileInfo(file).fileName());
        QString error;
        // Rewritten after each filed part, so an interruption loses little. A failure does not
        // stop the recording, and told keeps it to one note.
        if (!writeResumeRecord(claim.playlist, record, &error) && !told) {
            told = true;
            result.notes << QStringLiteral("Не удалось записать, докуда дошла запись (%1): прерванную запись "
                                           "нельзя будет продолжить.")
                                .arg(error);
        }
    });
    const RecordingReport report = recording.run(claim.target, options.bitrate, 0, [&](WavFileStream &stream, qint32 budget) {
        if (m_partStarted)
            m_partStarted(first + int(snapshots.size()));
        const bool more = capture.capture(stream, budget);
        // Read at once, before the next part moves capture and cutter on. A part counts as whole
        // when more follows or the text has ended; a stop gives neither.
        snapshots.append({capture.position(), cutter.state(), more || capture.finished()});
        return more;
    });
    m_position = capture.position();
    result.finished = capture.finished();
    // Keeps the resumed parts and takes this run's names from the report in place of those
    // gathered by the callback.
    files = files.mid(0, result.resumedAfter) + report.files;
    const AudiobookResult finished =
        finishAudiobook(claim.target, files, details, claim.playlist, cutter.parts(), options.partPerChapter, m_format);
    result.files = files;
    result.playlist = finished.playlist;
    result.problems = report.problems + finished.problems;
    result.notes += finished.notes;
    // partsCaptured is read as the number of the last part captured: 9 with a first of 7 means 3
    // files are expected.
    const bool allFiled = report.files.size() == report.partsCaptured - first + 1;
    // Problems in finishing keep this false, but the resume record goes as soon as the text is
    // finished and all parts are filed, since no speech is left to record.
    result.recorded = result.finished && allFiled && finished.problems.isEmpty() && !result.playlist.isEmpty();
    // Nothing is left to go on with.
    if (result.finished && allFiled)
        QFile::remove(resumeRecordPath(claim.playlist));
    return result;
}

} // namespace recorder
