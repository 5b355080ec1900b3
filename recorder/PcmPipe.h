#pragma once
// The way one part's speech reaches its encoder: the voice's thread writes
// PCM in, the encoder's job on the user-interface thread takes it out. The
// pipe holds a bounded amount (about 24 s of speech); a voice that runs
// ahead of the encoder waits for room, so a long part never piles up in
// memory or on disk.
//
// abort() ends the pipe for good: a writer waiting for room, and every later
// write, fails with the reason, so a voice never waits on an encoder that
// has failed, hung or been killed.

#include "speech/WavFileStream.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace recorder {

class PcmPipe : public PcmSink
{
public:
    static constexpr qint64 kDefaultCapacity = 1024 * 1024;

    explicit PcmPipe(qint64 capacity = kDefaultCapacity) : m_capacity(capacity) {}

    bool writePcm(const char *data, qint64 size, QString *error) override;
    void closePcm() override;
    void markSentenceEnd() override;

    // Where the sentences written so far end, in bytes from the start of
    // the pipe, each told once. A sentence's end is told only after its
    // bytes, so a reader that takes its marks after its bytes knows every
    // end among them.
    std::vector<qint64> takeMarks();

    // Up to max bytes of what was written, in order; empty when none waits.
    QByteArray take(qint64 max);
    qint64 buffered() const;
    qint64 taken() const;
    // The writer is done; with buffered() == 0 the reader has it all.
    bool closed() const;
    void abort(const QString &reason);
    bool aborted() const;

private:
    const qint64 m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<QByteArray> m_chunks;
    qint64 m_buffered = 0;
    qint64 m_taken = 0;
    std::vector<qint64> m_marks;
    bool m_closed = false;
    bool m_aborted = false;
    QString m_reason;
};

} // namespace recorder
