/*
 * Runs encoding jobs that move PCM from a part's pipe into silent MP3 frames, and reads that PCM
 * back from the finished file. start() notes the task and makes a job; the caller then drives it
 * through poll(), which takes input, writes whole frames and ends the job. The job reads its
 * orders from the FakeEncoder and writes its counts and records there, so the encoder must outlive
 * its jobs.
 */
#include "support/FakeEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace recorder;

namespace {

class FakeJob : public EncodeJob
{
public:
    // The hold count is copied here, so a later change to holdPolls does not reach this job; the
    // other orders are looked up at each poll. Clearing the part's PCM lets a part that is encoded
    // again start from nothing.
    FakeJob(FakeEncoder &owner, const EncodeTask &task, int number)
        : m_owner(owner), m_task(task), m_number(number), m_hold(owner.holdPolls.value(number)),
          m_mp3(task.mp3Path)
    {
        m_owner.maxRunning = qMax(m_owner.maxRunning, ++m_owner.running);
        m_owner.pcm[number].clear();
        m_mp3.open(QIODevice::WriteOnly);
    }
    ~FakeJob() override
    {
        // A job dropped before end() ran still counts as running, so the count is put right here
        // and the input is aborted.
        if (!m_ended) {
            --m_owner.running;
            ++m_owner.killed;
            m_task.input->abort(QStringLiteral("кодирование прервано"));
        }
    }
    bool poll() override
    {
        if (m_ended)
            return true;
        const QDir work = QFileInfo(m_task.mp3Path).dir();
        for (const QString &name : work.entryList(QDir::Files))
            m_owner.workFilesSeen.insert(name);
        if (m_owner.hangParts.contains(m_number))
            return false;
        // Read before the draining below: if the input closes while the loop runs, the job waits
        // for another poll, so bytes that came just before the close are still taken.
        const bool closed = m_task.input->closed();
        // Without a pace, room is -1 and the loop runs until the pipe is empty. A pace of 5000
        // allows 4096 bytes and then 904, which brings room to 0.
        qint64 room = m_owner.pacePerPoll.value(m_number, -1);
        for (; room != 0;) {
            const QByteArray chunk = m_task.input->take(room < 0 ? 4096 : qMin<qint64>(room, 4096));
            if (room > 0)
                room -= chunk.size();
            if (chunk.isEmpty())
                break;
            m_owner.pcm[m_number] += chunk;
            m_unwritten += chunk;
            // Only full frames are written while input may still come: of 500 bytes, 388 go out as
            // two frames of 194 and 112 stay for the next chunk.
            const qsizetype whole = m_unwritten.size() - m_unwritten.size() % FakeEncoder::kPcmPerFrame;
            if (whole > 0) {
                m_mp3.write(FakeEncoder::frames(m_unwritten.first(whole)));
                m_mp3.flush();
                m_unwritten.remove(0, whole);
                m_frames += whole / FakeEncoder::kPcmPerFrame;
            }
            const qint64 breakAt = m_owner.breakAfter.value(m_number, -1);
            if (breakAt >= 0 && m_task.input->taken() >= breakAt) {
                m_task.input->abort(m_owner.breakText);
                return end(m_owner.breakText);
            }
        }
        // The order matters: m_hold falls only at polls where the input is closed and drained and
        // the part does not linger. A hold of 2 gives two more unfinished polls, and the third
        // ends the job.
        if (!closed || m_task.input->buffered() > 0 || m_owner.lingerParts.contains(m_number) || m_hold-- > 0)
            return false;
        return end(m_owner.failParts.contains(m_number) ? m_owner.failureText : QString());
    }
    QString failure() const override { return m_failure; }

private:
    bool end(const QString &failure)
    {
        m_ended = true;
        m_failure = failure;
        // frames() gives at least two frames. A file with none yet takes both; otherwise just the
        // first is kept, so the padding frame does not follow the last data. A file with one frame
        // and nothing left over gets an empty second one.
        if (!m_unwritten.isEmpty() || m_frames < 2)
            m_mp3.write(m_frames == 0 ? FakeEncoder::frames(m_unwritten)
                                      : FakeEncoder::frames(m_unwritten).left(FakeEncoder::kFrameBytes));
        m_mp3.close();
        --m_owner.running;
        m_owner.endOrder << m_number;
        if (!failure.isEmpty())
            m_task.input->abort(failure);
        return true;
    }

    FakeEncoder &m_owner;
    EncodeTask m_task;
    int m_number;
    int m_hold;
    QFile m_mp3;
    bool m_ended = false;
    QString m_failure;
    QByteArray m_unwritten; // less than a frame's worth
    qint64 m_frames = 0;
};

} // namespace

QByteArray FakeEncoder::frames(const QByteArray &pcm)
{
    QByteArray out;
    // For 200 bytes the frames carry 194 and 6; for no bytes, two frames with a count of 0 are
    // made.
    for (qsizetype at = 0; at < pcm.size() || out.size() < 2 * kFrameBytes; at += kPcmPerFrame) {
        QByteArray frame(kFrameBytes, '\0');
        frame[0] = char(0xFF); // sync, MPEG-2, layer III, no CRC
        frame[1] = char(0xF3);
        frame[2] = char(0x80); // 64 kbit/s, 22050 Hz, no padding
        frame[3] = char(0xC0); // mono
        // Side info of zeros: no main data, so the frame decodes to silence
        // and every byte after the count is ancillary.
        const qsizetype count = qBound(qsizetype(0), pcm.size() - at, qsizetype(kPcmPerFrame));
        frame[13] = char(count);
        if (count > 0)
            memcpy(frame.data() + 14, pcm.constData() + at, size_t(count));
        out += frame;
    }
    return out;
}

QByteArray FakeEncoder::pcmOf(const QString &mp3)
{
    QFile f(mp3);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    const QByteArray b = f.readAll();
    qsizetype at = 0;
    // Each size byte gives seven bits: 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the frames start at
    // 267.
    if (b.startsWith("ID3") && b.size() >= 10) // synchsafe size after a 10-byte header
        at = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    QByteArray pcm;
    // The walk stops at the first bytes that are not this header, such as a tag at the end. The
    // count is read as unsigned because a full frame's 194 would be negative in a signed char.
    for (; at + kFrameBytes <= b.size() && b.sliced(at, 4) == QByteArray("\xFF\xF3\x80\xC0"); at += kFrameBytes)
        pcm += b.sliced(at + 14, qMin<qsizetype>(quint8(b[at + 13]), kPcmPerFrame));
    return pcm;
}

std::unique_ptr<EncodeJob> FakeEncoder::start(const EncodeTask &task)
{
    // What was asked, without the pipe and the callback: like the real
    // encoder, the fake holds the part's pipe only while its job lives.
    recorder::EncodeTask asked = task;
    asked.input.reset();
    asked.ended = nullptr;
    tasks << asked;
    // The number is the name up to its first dot; a name that is not a number gives part 0.
    const int number = QFileInfo(task.mp3Path).baseName().toInt();
    return std::make_unique<FakeJob>(*this, task, number);
}
