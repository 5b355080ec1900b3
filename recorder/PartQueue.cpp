/*
 * Encodes parts from pipes of PCM and files the results in part order. The waits, killRunning()
 * and each task's ended callback all lead to advance(), which notes ended jobs, looks for stalled
 * ones and files from the front of m_parts. A job is destroyed as soon as it ends, so its outcome
 * lives on in the part's ended and failure. When a failed part reaches the front, m_failed is set
 * and all parts still queued are discarded.
 */
#include "recorder/PartQueue.h"

#include "recorder/EventPump.h"
#include "recorder/PartNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace recorder {

PartQueue::PartQueue(Mp3Encoder &encoder, const QString &bitrate, const QString &workDir,
                         int maxRunning)
    : m_encoder(encoder), m_bitrate(bitrate), m_workDir(workDir), m_maxRunning(qMax(1, maxRunning))
{
}

PartQueue::~PartQueue()
{
    for (Part &part : m_parts)
        discard(part);
}

int PartQueue::running() const
{
    int count = 0;
    for (const Part &part : m_parts)
        count += part.ended ? 0 : 1;
    return count;
}

bool PartQueue::failing() const
{
    if (m_failed)
        return true;
    // A failure behind a part still encoding shows here before m_failed is set, because advance()
    // files or fails only the front.
    for (const Part &part : m_parts) {
        if (part.ended && !part.failure.isEmpty())
            return true;
    }
    return false;
}

bool PartQueue::waitForRoom(const GiveUp &giveUp)
{
    bool gaveUp = false;
    pumpUntil([&] {
        advance();
        // giveUp may be an empty function, which must not be called. It is asked after advance(),
        // so parts already done are filed first.
        gaveUp = giveUp && giveUp();
        return gaveUp || m_failed || int(m_parts.size()) < m_maxRunning;
    });
    return !m_failed && !gaveUp;
}

std::shared_ptr<PcmPipe> PartQueue::startPart(int number, const QString &partFile, int sampleRate)
{
    Part part;
    part.number = number;
    // Made under the part's own ending, whatever the format.
    const QString name = QFileInfo(partFile).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Part 3 filed as "0003Tale.mp3" is made as "0003.mp3" in the working folder. A name whose
    // only dot comes first counts as having no ending.
    part.mp3Path = QDir(m_workDir).filePath(partNumberText(number) + (dot > 0 ? name.mid(dot) : QString()));
    part.partFile = partFile;
    part.pipe = std::make_shared<PcmPipe>();
    EncodeTask task;
    task.mp3Path = part.mp3Path;
    task.bitrate = m_bitrate;
    task.sampleRate = sampleRate;
    task.input = part.pipe;
    // The callback holds this, so no job may outlive the queue; the destructor resets the jobs
    // still held.
    task.ended = [this] { advance(); }; // filed, and room made, at once
    part.job = m_encoder.start(task);
    part.sinceProgress.start();
    m_parts.push_back(std::move(part));
    // part has been moved from by now, so the pipe is read from the deque.
    return m_parts.back().pipe;
}

void PartQueue::dropLastPart()
{
    if (m_parts.empty())
        return;
    discard(m_parts.back());
    m_parts.pop_back();
}

void PartQueue::killRunning(const QString &why)
{
    for (Part &part : m_parts) {
        if (part.ended)
            continue;
        // ended has to be set along with the reset: advance() polls every part that has not ended
        // and would otherwise go through a null job.
        part.job.reset();
        part.ended = true;
        part.failure = why;
        part.pipe->abort(why);
    }
    // Parts that ended well ahead of the first killed one are still filed; the killed one then
    // fails the recording.
    advance();
}

qint64 PartQueue::msSinceProgress() const
{
    // -1 means no running part seen yet. With two encodes idle for 500 and 3000 ms the result is
    // 500.
    qint64 least = -1;
    for (const Part &part : m_parts)
        if (!part.ended && part.sinceProgress.isValid())
            least = least < 0 ? part.sinceProgress.elapsed() : qMin(least, part.sinceProgress.elapsed());
    return least < 0 ? std::numeric_limits<qint64>::max() : least;
}

QStringList PartQueue::finish(const GiveUp &giveUp)
{
    pumpUntil([&] {
        advance();
        // Asked after advance(), so an encode that has just ended is filed rather than killed.
        // Once killRunning() returns, every part has been filed or discarded and the wait ends.
        if (!m_parts.empty() && giveUp && giveUp())
            killRunning(QStringLiteral("запись остановлена раньше, чем кодировщик закончил эту часть"));
        return m_parts.empty();
    });
    return m_problems;
}

// An encoder that has input waiting (or all of it) and yet takes nothing and
// writes nothing is hung: it would keep the recording, and the voice waiting
// for room in the pipe, for ever.
void PartQueue::watchStall(Part &part)
{
    // An open but empty pipe means the encoder is waiting for the voice, so that time must not
    // count against it.
    const bool waitsForVoice = !part.pipe->closed() && part.pipe->buffered() == 0;
    // Bytes taken, bytes written and the job's own progress are added up; a change in the sum
    // counts as movement and restarts the clock.
    const qint64 mark = part.pipe->taken() + QFileInfo(part.mp3Path).size() + part.job->progress();
    if (waitsForVoice || mark != part.progressMark) {
        part.progressMark = mark;
        part.sinceProgress.restart();
        return;
    }
    if (part.sinceProgress.elapsed() < m_stallLimitMs)
        return;
    part.job.reset();
    part.ended = true;
    // Shown in seconds with up to three digits: 60000 ms gives "60", 2500 gives "2.5".
    part.failure = QStringLiteral("кодировщик не отвечает %1 с").arg(m_stallLimitMs / 1000.0, 0, 'g', 3);
    // Wakes a voice waiting for room in this pipe and makes its write fail with the same reason.
    part.pipe->abort(part.failure);
}

// Notes the parts whose encode has ended and files the leading ones in order.
void PartQueue::advance()
{
    for (Part &part : m_parts) {
        if (part.ended)
            continue;
        if (part.job->poll()) {
            part.ended = true;
            // The text has to be read before the reset destroys the job.
            part.failure = part.job->failure();
            part.job.reset();
        } else {
            watchStall(part);
        }
    }
    while (!m_parts.empty() && m_parts.front().ended) {
        Part &front = m_parts.front();
        if (!front.failure.isEmpty())
            fail(front, front.failure);
        else
            file(front);
        // The clear removes the front as well, so this must return before pop_front().
        if (m_failed) {
            for (Part &part : m_parts)
                discard(part);
            m_parts.clear();
            return;
        }
        m_parts.pop_front();
    }
}

void PartQueue::file(Part &part)
{
    QString target = part.partFile;
    for (int attempt = 2;; ++attempt) {
        QString reason;
        // placePart() finds out that a name is taken while claiming it, so no separate check can
        // go stale. Each further name is built from part.partFile: "(2)", then "(3)".
        const Filing result = placePart(part.mp3Path, target, &reason);
        if (result == Filing::Filed)
            break;
        if (result == Filing::Failed)
            return fail(part, QStringLiteral("не удалось сохранить файл %1 (%2)")
                                  .arg(QDir::toNativeSeparators(target), reason));
        target = alternativeFileName(part.partFile, attempt);
    }
    if (target != part.partFile)
        m_problems << QStringLiteral("Файл %1 уже существовал и оставлен как был; часть %2 сохранена в файл %3.")
                          .arg(QDir::toNativeSeparators(part.partFile), partNumberText(part.number),
                               QDir::toNativeSeparators(target));
    m_filed << target;
}

void PartQueue::fail(const Part &part, const QString &why)
{
    m_failed = true;
    m_problems << QStringLiteral("Часть %1 (%2) не записана: %3. Запись остановлена; части до неё сохранены.")
                      .arg(partNumberText(part.number), QDir::toNativeSeparators(part.partFile), why);
}

void PartQueue::discard(Part &part)
{
    part.job.reset();
    // Frees a writer blocked on the pipe. A pipe aborted earlier keeps its first reason.
    part.pipe->abort(QStringLiteral("запись остановлена"));
    QFile::remove(part.mp3Path);
}

} // namespace recorder
