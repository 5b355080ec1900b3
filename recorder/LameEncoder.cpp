/*
 * Encodes by running lame as a child process for each task: raw samples go from the task's input
 * to lame's standard input, and lame writes the MP3 file itself. A job is driven by the event
 * loop, where written bytes, a timer and poll() all lead to feed(), and it ends once, through
 * endWith(), after a failed start or the process's exit. For whole recordings these single
 * encoders are wrapped in a StretchEncoder that runs several at a time.
 */
#include "recorder/LameEncoder.h"

#include "recorder/Mp3Frames.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace recorder {

QString findLame(const QString &programDir)
{
    const QFileInfo beside(QDir(programDir).filePath(QStringLiteral("lame")));
    // A lame beside the program wins over one on the PATH. The test for an empty folder matters
    // because an empty QDir path means the current directory, whose lame would otherwise be taken.
    if (!programDir.isEmpty() && beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("lame"));
}

// Raw input has no header, so the rate, sample width, sign, byte order and mono mode must all be
// stated here and match what the voice delivers. The rate is given in kHz: 22050 becomes "22.05".
// The lone "-" makes lame read standard input.
QStringList lameArguments(int sampleRate, const QString &bitrate, const QString &mp3Path,
                          bool plainFrames)
{
    QStringList args{QStringLiteral("-r"), QStringLiteral("-s"), QString::number(sampleRate / 1000.0, 'g', 6),
                     QStringLiteral("--bitwidth"), QStringLiteral("16"), QStringLiteral("--signed"),
                     QStringLiteral("--little-endian"), QStringLiteral("-m"), QStringLiteral("m"),
                     QStringLiteral("-b") + bitrate, QStringLiteral("-h")};
    if (plainFrames)
        args << QStringLiteral("-t");
    args << QStringLiteral("-") << mp3Path;
    return args;
}

namespace {

// Enough queued input to keep lame busy between two looks at the pipe,
// little enough that a long part never piles up in memory.
constexpr qint64 kQueuedInput = 256 * 1024;
constexpr qint64 kChunk = 64 * 1024;
constexpr int kLookInterval = 20;
// Bounds what a long encode's messages may occupy; only the last line is ever quoted.
constexpr qsizetype kErrorTail = 2048;

class LameJob : public EncodeJob
{
public:
    LameJob(const QString &program, const EncodeTask &task) : m_program(program), m_task(task)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            m_errors += m_process.readAllStandardError();
            if (m_errors.size() > kErrorTail)
                m_errors = m_errors.right(kErrorTail);
        });
        QObject::connect(&m_process, &QProcess::bytesWritten, &m_process, [this] { feed(); });
        // QProcess emits no finished signal when the start fails, so the job has to end here; a
        // crash is left to finished().
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                endWith(QStringLiteral("не удалось запустить кодировщик %1 (%2)")
                            .arg(m_program, m_process.errorString()));
        });
        QObject::connect(&m_process, &QProcess::finished, &m_process,
                         [this](int code, QProcess::ExitStatus status) { finished(code, status); });
        // bytesWritten comes only after a write, so once the pipe has run dry the timer is what
        // notices new speech.
        m_timer.setInterval(kLookInterval);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { feed(); });
        m_timer.start();
        m_process.start(m_program, lameArguments(m_task.sampleRate, m_task.bitrate, m_task.mp3Path, m_task.plainFrames));
        feed();
    }

    ~LameJob() override
    {
        m_timer.stop();
        // Releases a voice that may still be waiting for room in this input.
        m_task.input->abort(QStringLiteral("кодирование прервано"));
        if (m_process.state() != QProcess::NotRunning) {
            // Cut off before the kill, so that its finished signal cannot call into a job being
            // destroyed.
            m_process.disconnect();
            m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    bool poll() override
    {
        feed();
        return m_ended;
    }

    QString failure() const override { return m_failure; }

    // A figure for noticing movement, not a percentage: the bytes lame's pipe has accepted plus
    // the size of the MP3 so far. With 300000 taken, 100000 still queued and 40000 written it is
    // 240000.
    qint64 progress() const override
    {
        return m_task.input->taken() - m_process.bytesToWrite() + QFileInfo(m_task.mp3Path).size();
    }

private:
    void feed()
    {
        if (m_ended || m_inputDone || m_feeding || m_process.state() == QProcess::NotRunning)
            return;
        m_feeding = true; // write() may emit bytesWritten before it returns
        while (m_process.bytesToWrite() < kQueuedInput) {
            const bool closed = m_task.input->closed(); // before take: then empty means all of it
            const QByteArray chunk = m_task.input->take(kChunk);
            // Empty but not closed means the voice has not spoken further yet; the next look tries
            // again.
            if (chunk.isEmpty()) {
                if (closed) {
                    m_inputDone = true;
                    m_timer.stop();
                    m_process.closeWriteChannel();
                }
                break;
            }
            m_process.write(chunk);
        }
        m_feeding = false;
    }

    // The checks run from the plainest failure to the subtlest. An exit code of 0 is not enough,
    // since lame may have quit before its input was closed or left no usable file. The text from
    // mp3Problem becomes the outcome, and an empty one means success.
    void finished(int code, QProcess::ExitStatus status)
    {
        if (status == QProcess::CrashExit)
            return endWith(QStringLiteral("кодировщик аварийно завершился") + lastErrorLine());
        if (code != 0)
            return endWith(QStringLiteral("кодировщик завершился с кодом %1").arg(code) + lastErrorLine());
        if (!m_inputDone)
            return endWith(QStringLiteral("кодировщик завершился, не дочитав часть") + lastErrorLine());
        const QFileInfo mp3(m_task.mp3Path);
        if (!mp3.exists() || mp3.size() == 0)
            return endWith(QStringLiteral("кодировщик не создал файл MP3"));
        endWith(mp3Problem(m_task.mp3Path));
    }

    QString lastErrorLine() const
    {
        const QList<QByteArray> lines = m_errors.split('\n');
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            // Progress output redraws a line with carriage returns, so only the piece after the
            // last one is current.
            const QByteArray line = it->split('\r').last().trimmed();
            if (!line.isEmpty())
                return QStringLiteral(": ") + QString::fromLocal8Bit(line);
        }
        return QString();
    }

    // The first outcome stands and later calls do nothing. m_ended is set before the abort, so
    // anything that re-enters the job from there finds it already ended.
    void endWith(const QString &failure)
    {
        if (m_ended)
            return;
        m_failure = failure;
        m_ended = true;
        m_timer.stop();
        // A voice still speaking into this part must not wait for room.
        if (!failure.isEmpty())
            m_task.input->abort(failure);
        // Queued on the job's own timer: the callback runs from the event loop after this function
        // has returned, and Qt drops it if the job is destroyed first.
        if (m_task.ended)
            QMetaObject::invokeMethod(&m_timer, m_task.ended, Qt::QueuedConnection);
    }

    const QString m_program;
    const EncodeTask m_task;
    QProcess m_process;
    QTimer m_timer;
    QByteArray m_errors;
    QString m_failure;
    bool m_inputDone = false;
    bool m_feeding = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<EncodeJob> LameEncoder::start(const EncodeTask &task)
{
    return std::make_unique<LameJob>(m_program, task);
}

StretchEncoder::Options everyCoreOptions()
{
    // One more encoder than cores: a core whose stretch has ended has the
    // next lame already running instead of idling while it starts.
    StretchEncoder::Options options;
    // Eight cores give nine encoders.
    options.encoders = qMax(1, QThread::idealThreadCount()) + 1;
    return options;
}

std::shared_ptr<Mp3Encoder> everyCoreEncoder(const QString &program)
{
    return std::make_shared<StretchEncoder>(std::make_shared<LameEncoder>(program), everyCoreOptions());
}

// Searches again on each call, so a lame put in place while the program runs is found by the next
// one; null means there is none.
std::shared_ptr<Mp3Encoder> LameEncoderProvider::encoder()
{
    const QString program = findLame(m_programDir);
    return program.isEmpty() ? nullptr : everyCoreEncoder(program);
}

} // namespace recorder
