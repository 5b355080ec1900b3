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
        : m_owner(owner), m_task(task), m_number(number), m_hold(owner.holdPolls.value(number)),
          m_mp3(task.mp3Path)
    {
        m_owner.maxRunning = qMax(m_owner.maxRunning, ++m_owner.running);
        m_owner.pcm[number].clear();
        m_mp3.open(QIODevice::WriteOnly);
    }
    ~FakeJob() override
    {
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
        const bool closed = m_task.input->closed();
        qint64 room = m_owner.pacePerPoll.value(m_number, -1);
        for (; room != 0;) {
            const QByteArray chunk = m_task.input->take(room < 0 ? 4096 : qMin<qint64>(room, 4096));
            if (room > 0)
                room -= chunk.size();
            if (chunk.isEmpty())
                break;
            m_owner.pcm[m_number] += chunk;
            m_mp3.write(chunk);
            m_mp3.flush();
            const qint64 breakAt = m_owner.breakAfter.value(m_number, -1);
            if (breakAt >= 0 && m_task.input->taken() >= breakAt) {
                m_task.input->abort(m_owner.breakText);
                return end(m_owner.breakText);
            }
        }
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
};

} // namespace

std::unique_ptr<EncodeJob> FakeEncoder::start(const EncodeTask &task)
{
    tasks << task;
    const int number = QFileInfo(task.mp3Path).baseName().toInt();
    return std::make_unique<FakeJob>(*this, task, number);
}
