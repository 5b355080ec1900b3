#include "support/FakeEncoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace recorder;

namespace {

class FakeJob : public EncodeJob
{
public:
    FakeJob(FakeEncoder &owner, const EncodeTask &task, int number)
        : m_owner(owner), m_task(task), m_number(number), m_hold(owner.holdPolls.value(number))
    {
        m_owner.maxRunning = qMax(m_owner.maxRunning, ++m_owner.running);
    }
    ~FakeJob() override
    {
        if (!m_ended) {
            --m_owner.running;
            ++m_owner.killed;
        }
    }
    bool poll() override
    {
        if (m_ended || !m_task.progress->closed || m_owner.hangParts.contains(m_number) || m_hold-- > 0)
            return m_ended;
        m_ended = true;
        --m_owner.running;
        m_owner.endOrder << m_number;
        QFile wav(m_task.wavPath);
        const QByteArray pcm = wav.open(QIODevice::ReadOnly) ? wav.readAll().mid(PcmProgress::dataOffset) : QByteArray();
        m_owner.pcm[m_number] = pcm;
        if (m_owner.failParts.contains(m_number)) {
            m_failure = m_owner.failureText;
        } else {
            QFile mp3(m_task.mp3Path);
            if (mp3.open(QIODevice::WriteOnly))
                mp3.write(pcm);
        }
        return true;
    }
    QString failure() const override { return m_failure; }

private:
    FakeEncoder &m_owner;
    EncodeTask m_task;
    int m_number;
    int m_hold;
    bool m_ended = false;
    QString m_failure;
};

} // namespace

std::unique_ptr<EncodeJob> FakeEncoder::start(const EncodeTask &task)
{
    tasks << task;
    const QDir work = QFileInfo(task.wavPath).dir();
    maxWavsOnDisk = qMax(maxWavsOnDisk, int(work.entryList({QStringLiteral("*.wav")}, QDir::Files).size()));
    const int number = QFileInfo(task.mp3Path).baseName().toInt();
    return std::make_unique<FakeJob>(*this, task, number);
}
