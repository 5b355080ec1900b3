#include "speech/AudioDeviceOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The sound server's thread may still report a state change of a stream
// after the sink that owned it has stopped it: a sink deleted then is written
// to after its death (seen as a crash, one run in a few hundred, when a voice
// changes or the window closes). So a sink is never deleted: a stopped one
// is started again for the next utterance of the same format, and one of
// another format is set aside for the life of the process (one or two per
// voice's rate, a few hundred bytes each).
void setAside(QAudioSink *sink)
{
    static std::mutex mutex;
    static std::vector<QAudioSink *> kept;
    std::lock_guard lock(mutex);
    kept.push_back(sink);
}

} // namespace

class AudioDevicePlayer : public QObject
{
public:
    explicit AudioDevicePlayer(std::shared_ptr<AudioDeviceOutput::Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    // Runs on the audio thread. Empty on success.
    QString start(int sampleRate)
    {
        if (m_sink && m_rate == sampleRate) {
            if (!m_io)
                m_io = m_sink->start();
            if (m_io && m_sink->error() == QAudio::NoError) {
                m_timer->start();
                return {};
            }
        }
        retire();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return QCoreApplication::translate("AudioDeviceOutput", "Нет устройства вывода звука");
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return QCoreApplication::translate("AudioDeviceOutput",
                                               "Устройство вывода звука не принимает формат речи");
        m_sink = new QAudioSink(device, format);
        m_rate = sampleRate;
        m_io = m_sink->start();
        if (!m_io || m_sink->error() != QAudio::NoError) {
            retire();
            return QCoreApplication::translate("AudioDeviceOutput",
                                               "Устройство вывода звука не открывается");
        }
        if (!m_timer) {
            m_timer = new QTimer(this);
            m_timer->setInterval(5);
            QObject::connect(m_timer, &QTimer::timeout, this, [this] { feed(); });
        }
        m_timer->start();
        return {};
    }

    // Silences the device at once; the sink stays for the next utterance.
    void stop()
    {
        if (m_timer)
            m_timer->stop();
        if (m_sink)
            m_sink->stop();
        m_io = nullptr;
    }

    // Done with the sink: stopped, and set aside rather than deleted.
    void retire()
    {
        stop();
        if (m_sink)
            setAside(m_sink);
        m_sink = nullptr;
        m_rate = 0;
    }

    // Moves what the device can take now.
    void feed()
    {
        if (!m_io || !m_sink)
            return;
        std::function<void()> hook;
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->pending.isEmpty())
                return;
            const qsizetype room = m_sink->bytesFree() & ~qsizetype(1);
            if (room <= 0)
                return;
            const qsizetype n = qMin(room, m_shared->pending.size());
            const qint64 written = m_io->write(m_shared->pending.constData(), n);
            if (written > 0) {
                m_shared->pending.remove(0, written);
                if (!m_shared->firstSent) {
                    m_shared->firstSent = true;
                    m_shared->sinceFirst.start();
                    hook = m_shared->firstHook;
                }
            }
        }
        if (hook)
            hook();
    }

private:
    std::shared_ptr<AudioDeviceOutput::Shared> m_shared;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_io = nullptr;
    QTimer *m_timer = nullptr;
    int m_rate = 0;
};

AudioDeviceOutput::AudioDeviceOutput()
    : m_shared(std::make_shared<Shared>())
{
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("audio output"));
    m_player = new AudioDevicePlayer(m_shared);
    m_player->moveToThread(m_thread);
    m_thread->start();
}

AudioDeviceOutput::~AudioDeviceOutput()
{
    QMetaObject::invokeMethod(m_player, [p = m_player] { p->retire(); delete p; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void AudioDeviceOutput::setFirstSamplesHook(std::function<void()> hook)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->firstHook = std::move(hook);
}

bool AudioDeviceOutput::begin(int sampleRate, QString *error)
{
    QString problem;
    QMetaObject::invokeMethod(m_player, [&] { problem = m_player->start(sampleRate); },
                              Qt::BlockingQueuedConnection);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    m_sampleRate = sampleRate;
    std::lock_guard lock(m_shared->mutex);
    m_shared->pending.clear();
    m_shared->utteranceBytes = 0;
    m_shared->firstSent = false;
    return true;
}

bool AudioDeviceOutput::write(const qint16 *samples, qsizetype count)
{
    const qsizetype bytes = count * qsizetype(sizeof(qint16));
    std::lock_guard lock(m_shared->mutex);
    m_shared->pending.append(reinterpret_cast<const char *>(samples), bytes);
    m_shared->utteranceBytes += bytes;
    return true;
}

void AudioDeviceOutput::end(const std::atomic<bool> &cancel)
{
    using namespace std::chrono_literals;
    // The utterance has been spoken when the device has taken all of it and
    // its playing time has passed since its first samples went out.
    for (;;) {
        if (cancel)
            break;
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->utteranceBytes == 0)
                return;
            if (m_shared->pending.isEmpty() && m_shared->firstSent) {
                const qint64 playedMs = m_shared->sinceFirst.elapsed();
                const qint64 lengthMs = m_shared->utteranceBytes * 1000 / (qint64(m_sampleRate) * 2);
                if (playedMs >= lengthMs)
                    return;
            }
        }
        std::this_thread::sleep_for(5ms);
    }
    // Cut off: drop what is still waiting and what the device has buffered.
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->pending.clear();
    }
    QMetaObject::invokeMethod(m_player, [p = m_player] { p->stop(); }, Qt::BlockingQueuedConnection);
}
