/*
 * Encodes the parts of a recording side by side and gives each MP3 its final name in part order. A
 * part stays in m_parts from startPart() until it is filed or dropped. advance(), which the pumps
 * of waitForRoom() and finish() call, polls the jobs but files only from the front, so a part that
 * ends early waits for those before it. The first failure discards every part still queued, and
 * waitForRoom() then returns false.
 */
#include "recorder/PartEncoder.h"

#include "recorder/EventPump.h"
#include "recorder/PartNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace recorder {

PartEncoder::PartEncoder(Mp3Encoder &encoder, const QString &bitrate, const QString &workDir,
                         int maxRunning)
    : m_encoder(encoder), m_bitrate(bitrate), m_workDir(workDir), m_maxRunning(qMax(1, maxRunning))
{
}

PartEncoder::~PartEncoder()
{
    for (Part &part : m_parts)
        discard(part);
}

int PartEncoder::running() const
{
    int count = 0;
    for (const Part &part : m_parts)
        count += part.ended ? 0 : 1;
    return count;
}

bool PartEncoder::waitForRoom()
{
    pumpUntil([this] {
        // advance() is what takes parts out of the deque; without it here the size would not fall
        // and the wait would not end.
        advance();
        // Counts parts not yet filed, ended or not: with a limit of 2, an ended part 2 behind a
        // running part 1 still holds back part 3.
        return m_failed || int(m_parts.size()) < m_maxRunning;
    });
    return !m_failed;
}

void PartEncoder::startPart(int number, const QString &wavPath, const QString &partFile,
                            std::shared_ptr<const PcmProgress> progress)
{
    Part part;
    part.number = number;
    part.wavPath = wavPath;
    part.mp3Path = QDir(m_workDir).filePath(partNumberText(number) + QStringLiteral(".mp3"));
    part.partFile = partFile;
    part.job = m_encoder.start({wavPath, part.mp3Path, m_bitrate, std::move(progress)});
    m_parts.push_back(std::move(part));
}

void PartEncoder::dropLastPart()
{
    if (m_parts.empty())
        return;
    discard(m_parts.back());
    m_parts.pop_back();
}

QStringList PartEncoder::finish()
{
    pumpUntil([this] {
        advance();
        return m_parts.empty();
    });
    return m_problems;
}

// Notes the parts whose encode has ended and files the leading ones in order.
void PartEncoder::advance()
{
    for (Part &part : m_parts) {
        if (!part.ended && part.job->poll()) {
            // The WAV goes as soon as the encode ends, even while the part waits for its turn to
            // be filed.
            part.ended = true;
            QFile::remove(part.wavPath);
        }
    }
    while (!m_parts.empty() && m_parts.front().ended) {
        Part &front = m_parts.front();
        const QString failure = front.job->failure();
        if (!failure.isEmpty())
            fail(front, failure);
        else
            file(front);
        // Set by fail(), called here or from file(). The clear takes the front with it, so this
        // must return before pop_front().
        if (m_failed) {
            for (Part &part : m_parts)
                discard(part);
            m_parts.clear();
            return;
        }
        m_parts.pop_front();
    }
}

void PartEncoder::file(Part &part)
{
    QString target = part.partFile;
    for (int attempt = 2;; ++attempt) {
        if (!QFileInfo::exists(target)) {
            QFile source(part.mp3Path);
            if (source.rename(target))
                break;
            // rename() fails for a name taken since the check as well as for a real error; only
            // when nothing is at target is it an error.
            if (!QFileInfo::exists(target))
                return fail(part, QStringLiteral("не удалось сохранить файл %1 (%2)")
                                      .arg(QDir::toNativeSeparators(target), source.errorString()));
            // Taken in the meantime: on to the next free name.
        }
        // Built from part.partFile, not from target, so the numbers do not pile up: "(2)", then
        // "(3)".
        target = alternativeFileName(part.partFile, attempt);
    }
    if (target != part.partFile)
        m_problems << QStringLiteral("Файл %1 уже существовал и оставлен как был; часть %2 сохранена в файл %3.")
                          .arg(QDir::toNativeSeparators(part.partFile), partNumberText(part.number),
                               QDir::toNativeSeparators(target));
    m_filed << target;
}

void PartEncoder::fail(const Part &part, const QString &why)
{
    m_failed = true;
    m_problems << QStringLiteral("Часть %1 (%2) не записана: %3. Запись остановлена; части до неё сохранены.")
                      .arg(partNumberText(part.number), QDir::toNativeSeparators(part.partFile), why);
}

void PartEncoder::discard(Part &part)
{
    // The job goes first, so it no longer exists when its input and output are removed.
    part.job.reset();
    QFile::remove(part.wavPath);
    QFile::remove(part.mp3Path);
}

} // namespace recorder
