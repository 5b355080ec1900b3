/*
 * Passes PCM from a writing thread to a reading one through a bounded queue of chunks, with one
 * mutex over all the changing state. writePcm() blocks on m_room while the pipe is full; take()
 * and abort() wake it. m_taken + m_buffered is the number of bytes written so far, and sentence
 * marks are measured on that scale.
 */
#include "recorder/PcmPipe.h"

#include <utility>

namespace recorder {

bool PcmPipe::writePcm(const char *data, qint64 size, QString *error)
{
    std::unique_lock lock(m_mutex);
    // A write larger than the whole pipe goes in once the pipe is empty.
    m_room.wait(lock, [&] { return m_aborted || m_buffered == 0 || m_buffered + size <= m_capacity; });
    // abort() ends the wait too, so this is checked before anything is queued.
    if (m_aborted) {
        if (error)
            *error = m_reason;
        return false;
    }
    if (size > 0) {
        // Copies the bytes, so the caller may reuse its buffer on return.
        m_chunks.emplace_back(data, qsizetype(size));
        m_buffered += size;
    }
    return true;
}

void PcmPipe::closePcm()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
}

void PcmPipe::markSentenceEnd()
{
    std::lock_guard lock(m_mutex);
    // With 3000 bytes taken and 1000 waiting the mark is 4000. A sentence that added no bytes does
    // not repeat the last mark held.
    const qint64 at = m_taken + m_buffered;
    if (!m_aborted && (m_marks.empty() || m_marks.back() != at))
        m_marks.push_back(at);
}

std::vector<qint64> PcmPipe::takeMarks()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_marks, {});
}

QByteArray PcmPipe::take(qint64 max)
{
    QByteArray out;
    {
        std::lock_guard lock(m_mutex);
        while (!m_chunks.empty() && out.size() < max) {
            QByteArray &front = m_chunks.front();
            // For chunks of 600 and 600 and a max of 1000, the first goes whole, then 400 of the
            // second, and 200 stay at the front.
            const qint64 part = qMin<qint64>(max - out.size(), front.size());
            if (part == front.size()) {
                out += front;
                m_chunks.pop_front();
            } else {
                out += front.left(qsizetype(part));
                front.remove(0, qsizetype(part));
            }
        }
        m_buffered -= out.size();
        m_taken += out.size();
    }
    // Notified after the lock is released, so a woken writer can take the mutex at once.
    if (!out.isEmpty())
        m_room.notify_all();
    return out;
}

qint64 PcmPipe::buffered() const
{
    std::lock_guard lock(m_mutex);
    return m_buffered;
}

qint64 PcmPipe::taken() const
{
    std::lock_guard lock(m_mutex);
    return m_taken;
}

bool PcmPipe::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void PcmPipe::abort(const QString &reason)
{
    {
        std::lock_guard lock(m_mutex);
        // The first reason stands; later calls change nothing.
        if (m_aborted)
            return;
        m_aborted = true;
        m_reason = reason;
        m_chunks.clear();
        m_buffered = 0;
    }
    m_room.notify_all();
}

bool PcmPipe::aborted() const
{
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

} // namespace recorder
