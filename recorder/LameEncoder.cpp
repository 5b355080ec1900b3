#include "recorder/LameEncoder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

namespace recorder {

QString findLame(const QString &programDir)
{
    const QFileInfo beside(QDir(programDir).filePath(QStringLiteral("lame")));
    if (!programDir.isEmpty() && beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("lame"));
}

QStringList lameArguments(int sampleRate, const QString &bitrate, const QString &mp3Path)
{
    return {QStringLiteral("-r"), QStringLiteral("-s"), QString::number(sampleRate / 1000.0, 'g', 6),
            QStringLiteral("--bitwidth"), QStringLiteral("16"), QStringLiteral("--signed"),
            QStringLiteral("--little-endian"), QStringLiteral("-m"), QStringLiteral("m"),
            QStringLiteral("-b") + bitrate, QStringLiteral("-h"), QStringLiteral("-"), mp3Path};
}

namespace {

// Enough queued input to keep lame busy between two looks at the file,
// little enough that a long part never piles up in memory.
constexpr qint64 kQueuedInput = 256 * 1024;
constexpr qint64 kChunk = 64 * 1024;
constexpr int kLookInterval = 20;
constexpr qsizetype kErrorTail = 2048;

class LameJob : public EncodeJob
{
public:
    LameJob(const QString &program, const EncodeTask &task)
        : m_program(program), m_task(task), m_input(task.wavPath)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            m_errors += m_process.readAllStandardError();
            if (m_errors.size() > kErrorTail)
                m_errors = m_errors.right(kErrorTail);
        });
        QObject::connect(&m_process, &QProcess::bytesWritten, &m_process, [this] { feed(); });
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart)
                endWith(QStringLiteral("не удалось запустить кодировщик %1 (%2)")
                            .arg(m_program, m_process.errorString()));
        });
        QObject::connect(&m_process, &QProcess::finished, &m_process,
                         [this](int code, QProcess::ExitStatus status) { finished(code, status); });
        m_timer.setInterval(kLookInterval);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { feed(); });
        m_timer.start();
        feed();
    }

    ~LameJob() override
    {
        m_timer.stop();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.disconnect();
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool poll() override
    {
        feed();
        return m_ended;
    }

    QString failure() const override { return m_failure; }

private:
    void startProcess()
    {
        const int rate = m_task.progress->sampleRate.load();
        if (!m_input.open(QIODevice::ReadOnly)) {
            endWith(QStringLiteral("не удалось прочитать %1 (%2)").arg(m_task.wavPath, m_input.errorString()));
            return;
        }
        m_started = true;
        m_process.start(m_program,
                        lameArguments(rate > 0 ? rate : WavFileStream::kDefaultSampleRate,
                                      m_task.bitrate, m_task.mp3Path));
    }

    void feed()
    {
        if (m_ended || m_inputDone || m_feeding)
            return;
        const PcmProgress &progress = *m_task.progress;
        if (!m_started) {
            if (progress.sampleRate.load() == 0 && !progress.closed.load())
                return; // the rate is not known before the first utterance
            startProcess();
            if (m_ended)
                return;
        }
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_feeding = true; // write() may emit bytesWritten before it returns
        while (m_process.bytesToWrite() < kQueuedInput) {
            const bool closed = progress.closed.load(); // before bytes: then bytes is final
            const qint64 available = progress.bytes.load() - m_fed;
            if (available <= 0) {
                if (closed) {
                    m_inputDone = true;
                    m_timer.stop();
                    m_process.closeWriteChannel();
                }
                break;
            }
            const QByteArray chunk = readChunk(qMin(available, kChunk));
            if (chunk.isEmpty()) {
                m_failure = QStringLiteral("не удалось прочитать %1 (%2)").arg(m_task.wavPath, m_input.errorString());
                m_timer.stop();
                m_process.kill();
                break;
            }
            m_process.write(chunk);
            m_fed += chunk.size();
        }
        m_feeding = false;
    }

    QByteArray readChunk(qint64 size)
    {
        if (!m_input.seek(PcmProgress::dataOffset + m_fed))
            return {};
        return m_input.read(size);
    }

    void finished(int code, QProcess::ExitStatus status)
    {
        if (!m_failure.isEmpty())
            return endWith(m_failure);
        if (status == QProcess::CrashExit)
            return endWith(QStringLiteral("кодировщик аварийно завершился") + lastErrorLine());
        if (code != 0)
            return endWith(QStringLiteral("кодировщик завершился с кодом %1").arg(code) + lastErrorLine());
        const QFileInfo mp3(m_task.mp3Path);
        if (!mp3.exists() || mp3.size() == 0)
            return endWith(QStringLiteral("кодировщик не создал файл MP3"));
        endWith(QString());
    }

    QString lastErrorLine() const
    {
        const QList<QByteArray> lines = m_errors.split('\n');
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QByteArray line = it->split('\r').last().trimmed();
            if (!line.isEmpty())
                return QStringLiteral(": ") + QString::fromLocal8Bit(line);
        }
        return QString();
    }

    void endWith(const QString &failure)
    {
        m_failure = failure;
        m_ended = true;
        m_timer.stop();
        m_input.close();
    }

    const QString m_program;
    const EncodeTask m_task;
    QFile m_input;
    QProcess m_process;
    QTimer m_timer;
    QByteArray m_errors;
    QString m_failure;
    qint64 m_fed = 0;
    bool m_started = false;
    bool m_inputDone = false;
    bool m_feeding = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<EncodeJob> LameEncoder::start(const EncodeTask &task)
{
    return std::make_unique<LameJob>(m_program, task);
}

std::shared_ptr<Mp3Encoder> LameEncoderProvider::encoder()
{
    const QString program = findLame(m_programDir);
    if (program.isEmpty())
        return nullptr;
    return std::make_shared<LameEncoder>(program);
}

} // namespace recorder
