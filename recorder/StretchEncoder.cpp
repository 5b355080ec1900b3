#include "recorder/StretchEncoder.h"

#include "recorder/Mp3Frames.h"
#include "recorder/StretchCutter.h"

#include <QFile>
#include <QTimer>

#include <deque>
#include <vector>

namespace recorder {

// The lame processes running at once for every part of one recording. A
// part whose stretch is long enough is cut only when one of them is free;
// otherwise the stretch grows, so no lame is started (each start costs
// about 20 ms of CPU) just to wait for a core. A part that frees one wakes
// the others, so a part waiting for an encoder starts one at once.
struct EncoderSlots
{
    int max = 1;
    int running = 0;
    std::vector<std::pair<QObject *, std::function<void()>>> jobs;

    bool free() const { return running < max; }
    void release()
    {
        --running;
        for (const auto &[context, wake] : jobs)
            QMetaObject::invokeMethod(context, wake, Qt::QueuedConnection);
    }
};

namespace {

constexpr qint64 kChunk = 64 * 1024;
constexpr int kLookInterval = 20;
constexpr qint64 kCopyBlock = 1024 * 1024;

struct Stretch
{
    QString path;
    std::shared_ptr<PcmPipe> pipe;
    std::unique_ptr<EncodeJob> job;
    bool ended = false;
};

class StretchJob : public EncodeJob
{
public:
    StretchJob(std::shared_ptr<Mp3Encoder> inner, std::shared_ptr<EncoderSlots> pool,
               const StretchEncoder::Options &options, const EncodeTask &task)
        : m_inner(std::move(inner)), m_slots(std::move(pool)), m_task(task),
          m_cutter(stretchSamples(options, task), task.sampleRate),
          // A whole stretch fits, so the voice is held back only when every
          // encoder is busy, not by the one filling up.
          m_pipeCapacity(qMax(PcmPipe::kDefaultCapacity, 4 * stretchSamples(options, task)))
    {
        m_slots->jobs.emplace_back(&m_timer, [this] { step(); });
        m_timer.setInterval(kLookInterval);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { step(); });
        m_out.setFileName(task.mp3Path);
        if (!m_out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(m_out.errorString());
            return;
        }
        m_timer.start();
        openStretch();
        step();
    }

    ~StretchJob() override
    {
        m_timer.stop();
        m_task.input->abort(QStringLiteral("кодирование прервано"));
        dropStretches();
        if (!m_ended || !m_failure.isEmpty())
            m_out.remove();
        std::erase_if(m_slots->jobs, [this](const auto &job) { return job.first == &m_timer; });
    }

    bool poll() override
    {
        step();
        return m_ended;
    }

    QString failure() const override { return m_failure; }

    // The stretches' encoders read and write long before a stretch is
    // joined to the part's file.
    qint64 progress() const override
    {
        qint64 sum = m_out.size();
        for (const Stretch &s : m_stretches)
            sum += s.pipe->taken() + (s.job ? s.job->progress() : 0);
        return sum;
    }

private:
    static qint64 stretchSamples(const StretchEncoder::Options &options, const EncodeTask &task)
    {
        return qint64(qMax(1, options.stretchSeconds)) * task.sampleRate;
    }

    void step()
    {
        if (m_ended || m_stepping)
            return;
        m_stepping = true;
        forward();
        for (Stretch &s : m_stretches) {
            if (m_ended)
                break;
            if (!s.ended && s.job->poll()) {
                s.ended = true;
                m_slots->release();
                if (!s.job->failure().isEmpty())
                    fail(s.job->failure());
            }
        }
        if (!m_ended)
            join();
        m_stepping = false;
    }

    // Moves the voice's PCM into the stretch being filled, cutting it at
    // the first sentence end once it is long enough.
    void forward()
    {
        while (!m_ended && !m_inputDone) {
            bool moved = false;
            if (!m_inputEnded && m_pending.size() - m_pos < kChunk) {
                const bool closed = m_task.input->closed(); // before take: then empty means all
                QByteArray chunk = m_task.input->take(kChunk);
                // After the bytes: every sentence end among them is known.
                for (const qint64 mark : m_task.input->takeMarks())
                    m_marks.push_back(mark);
                if (!chunk.isEmpty()) {
                    m_received += chunk.size();
                    if (m_pos > 0) {
                        m_pending.remove(0, m_pos);
                        m_base += m_pos;
                        m_pos = 0;
                    }
                    m_pending += chunk;
                    moved = true;
                } else if (closed) {
                    m_inputEnded = true;
                    moved = true;
                }
            }
            if (!m_current && !openStretch())
                return; // every encoder is busy: the voice waits for room
            const qint64 waiting = (m_pending.size() - m_pos) & ~qint64(1);
            const qint64 size = qMin(waiting, (m_pipeCapacity - m_current->pipe->buffered()) & ~qint64(1));
            const bool last = m_inputEnded && size == waiting;
            if (size > 0 || last) {
                const StretchCutter::Span span = m_cutter.next(QByteArrayView(m_pending).sliced(m_pos, size),
                                                               m_base + m_pos, m_marks, last);
                QString error;
                if (span.silence > 0
                    && !m_current->pipe->writePcm(QByteArray(2 * span.silence, '\0').constData(), 2 * span.silence,
                                                  &error)) {
                    fail(error);
                    return;
                }
                if (span.to > span.from
                    && !m_current->pipe->writePcm(m_pending.constData() + (span.from - m_base), span.to - span.from,
                                                  &error)) {
                    fail(error);
                    return;
                }
                moved = moved || span.next > m_base + m_pos || span.cut;
                m_pos = span.next - m_base;
                std::erase_if(m_marks, [&](qint64 mark) { return mark < span.next; });
                if (span.cut || last) {
                    m_current->pipe->closePcm();
                    m_current = nullptr;
                    m_inputDone = last && !span.cut;
                }
            }
            if (!moved)
                return; // more speech, or room in the encoder's pipe, is needed
        }
    }

    bool openStretch()
    {
        if (!m_slots->free())
            return false;
        ++m_slots->running;
        const bool first = m_opened == 0;
        Stretch s;
        s.path = m_task.mp3Path + QStringLiteral(".%1.part").arg(m_opened++);
        s.pipe = std::make_shared<PcmPipe>(m_pipeCapacity);
        EncodeTask task = m_task;
        task.mp3Path = s.path;
        task.input = s.pipe;
        // The first stretch keeps the encoder's info frame, made to tell of
        // the whole part once every stretch is joined.
        task.plainFrames = m_task.plainFrames || !first;
        task.ended = [this] { step(); }; // a core is free: fill it at once
        s.job = m_inner->start(task);
        m_stretches.push_back(std::move(s));
        m_current = &m_stretches.back();
        return true;
    }

    // Appends the finished stretches at the front, in order, to the part.
    void join()
    {
        while (!m_stretches.empty() && m_stretches.front().ended) {
            Stretch &s = m_stretches.front();
            const qint64 frames = frameCount(s.path);
            if (frames < 0)
                return fail(QStringLiteral("кодировщик выдал не MP3"));
            m_audioFrames += frames;
            QFile in(s.path);
            if (!in.open(QIODevice::ReadOnly))
                return fail(in.errorString());
            qint64 notMusic = 0; // the info frame, which its CRC leaves out
            if (!m_joinedAny) {
                m_joinedAny = true;
                const QByteArray frame = in.peek(frameBytes(in.peek(4)));
                QByteArray probe = frame;
                if (!frame.isEmpty() && rewriteInfoFrame(probe, 0, 0, 0, 0)) {
                    m_info = frame;
                    notMusic = frame.size();
                    --m_audioFrames;
                }
            }
            while (!in.atEnd()) {
                const QByteArray block = in.read(kCopyBlock);
                if (block.isEmpty() && in.error() != QFileDevice::NoError)
                    return fail(in.errorString());
                if (m_out.write(block) != block.size())
                    return fail(m_out.errorString());
                m_written += block.size();
                const qint64 skip = qMin<qint64>(notMusic, block.size());
                notMusic -= skip;
                m_musicCrc = crc16(QByteArrayView(block).sliced(skip), m_musicCrc);
            }
            in.close();
            QFile::remove(s.path);
            m_stretches.pop_front();
        }
        if (m_stretches.empty() && m_inputDone) {
            // The info frame tells of the part as a whole: its frames, bytes,
            // and the speech's length, so players show it exactly and play
            // it without gaps.
            if (!m_info.isEmpty()
                && rewriteInfoFrame(m_info, m_audioFrames, m_written, m_received / 2, m_musicCrc)
                && (!m_out.seek(0) || m_out.write(m_info) != m_info.size()))
                return fail(m_out.errorString());
            if (!m_out.flush())
                return fail(m_out.errorString());
            m_out.close();
            end();
        }
    }

    void fail(const QString &reason)
    {
        if (m_ended)
            return;
        m_failure = reason.isEmpty() ? QStringLiteral("кодирование не удалось") : reason;
        end();
        // A voice still speaking into this part must not wait for room.
        m_task.input->abort(m_failure);
        dropStretches();
        m_out.remove();
    }

    void end()
    {
        m_ended = true;
        m_timer.stop();
        if (m_task.ended)
            QMetaObject::invokeMethod(&m_timer, m_task.ended, Qt::QueuedConnection);
    }

    void dropStretches()
    {
        m_current = nullptr;
        for (Stretch &s : m_stretches) {
            s.job.reset(); // kills an encoder still running
            if (!s.ended)
                m_slots->release();
            QFile::remove(s.path);
        }
        m_stretches.clear();
    }

    const std::shared_ptr<Mp3Encoder> m_inner;
    const std::shared_ptr<EncoderSlots> m_slots;
    const EncodeTask m_task;
    StretchCutter m_cutter;
    const qint64 m_pipeCapacity;
    QFile m_out;
    QTimer m_timer;
    std::deque<Stretch> m_stretches; // not yet joined, in order
    Stretch *m_current = nullptr;    // the one being filled
    int m_opened = 0;
    QByteArray m_pending;      // speech taken from the part's pipe, not yet all in a stretch
    qint64 m_base = 0;         // the part's offset of m_pending's first byte
    qint64 m_pos = 0;          // in m_pending: the bytes before it are done with
    std::vector<qint64> m_marks; // sentence ends not yet passed, as part offsets
    qint64 m_received = 0;    // bytes of speech the part was given
    qint64 m_audioFrames = 0; // joined, the info frame left out
    qint64 m_written = 0;
    quint16 m_musicCrc = 0;
    QByteArray m_info;        // the first stretch's info frame, if it has one
    bool m_joinedAny = false;
    bool m_inputEnded = false; // the part's pipe is closed and drained
    bool m_inputDone = false;  // and all of it went into the stretches
    bool m_stepping = false;
    bool m_ended = false;
    QString m_failure;
};

} // namespace

qint64 StretchEncoder::addedSamples(qint64 samples, int sampleRate)
{
    // MPEG-2 frames below 32 kHz hold 576 samples, MPEG-1 frames 1152.
    const qint64 frame = frameSamples(sampleRate);
    const qint64 lead = 2 * 576;
    return (samples + lead + frame - 1) / frame * frame - samples;
}

std::unique_ptr<EncodeJob> StretchEncoder::start(const EncodeTask &task)
{
    return std::make_unique<StretchJob>(m_inner, m_slots, m_options, task);
}

StretchEncoder::StretchEncoder(std::shared_ptr<Mp3Encoder> inner, Options options)
    : m_inner(std::move(inner)), m_options(options), m_slots(std::make_shared<EncoderSlots>())
{
    m_slots->max = qMax(1, options.encoders);
}

StretchEncoder::~StretchEncoder() = default;

} // namespace recorder
