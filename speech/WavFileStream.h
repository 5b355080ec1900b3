#pragma once
// The voice's output into a WAV file (16-bit signed mono PCM), one file per
// recorded part. The header is rewritten with the real sizes on Close; a part
// too long for the 32-bit sizes of a WAV header gets 0xFFFFFFFF there, and the
// PCM after the header is still all written, so whoever reads it by the byte
// count of progress() (the encoder does) gets the whole part.
//
// The PCM is written unbuffered and progress() is published after each
// write, so a reader may follow the file while it grows.
//
// Opened on a PcmSink instead of a file, the stream hands the raw PCM (no
// header) to the sink: a recording pipes the speech straight into its
// encoder, so no part ever lies on disk as a WAV. The stream shares the
// sink's ownership, and a write holds it for as long as it runs: the
// recording may drop a failed part's pipe while the voice's thread is still
// in the middle of writing to it.

#include "speech/AudioOutput.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

// Where raw PCM goes instead of a file; written on the voice's thread.
class PcmSink
{
public:
    virtual ~PcmSink() = default;
    // Takes all of data, waiting while the reader is behind; false, with
    // *error set, when it cannot take it (the reader has failed or gone).
    virtual bool writePcm(const char *data, qint64 size, QString *error) = 0;
    // Nothing more will come.
    virtual void closePcm() = 0;
    // A sentence ends after what was written so far: where the speech may
    // be cut without cutting a word.
    virtual void markSentenceEnd() {}
};

// How far the file has got, shared with whoever reads it while it is written.
struct PcmProgress
{
    static constexpr qint64 dataOffset = 44;   // the PCM starts after the header
    std::atomic<qint64> bytes{0};              // PCM bytes on disk after the header
    std::atomic<int> sampleRate{0};            // 0 until the first utterance
    std::atomic<bool> closed{false};           // no more bytes will come
};

class WavFileStream : public AudioOutput
{
public:
    // The voice's own rate, used for a file that got no speech at all.
    static constexpr int kDefaultSampleRate = 22050;
    // The most PCM a header can describe: 36 more bytes for the RIFF size.
    static constexpr qint64 kHeaderDataLimit = qint64(0xFFFFFFFFu) - 36;

    // dataLimit lets tests reach the oversize case without writing 4 GB.
    explicit WavFileStream(qint64 dataLimit = kHeaderDataLimit);
    ~WavFileStream() override;

    // Creates or overwrites path and writes a provisional header.
    bool Open(const QString &path, QString *error);
    // Raw PCM at sampleRate into sink until Close; the voice must speak at
    // that rate.
    void Open(std::shared_ptr<PcmSink> sink, int sampleRate);
    // Completes the header (the file is whole on disk afterwards), or
    // tells the sink that the PCM has ended.
    void Close();
    // Tells the sink that a sentence ends after the PCM written so far.
    void markSentenceEnd();

    bool isOpen() const { return m_file.isOpen() || currentSink(); }
    QString path() const { return m_file.fileName(); }
    qint64 dataBytes() const { return m_progress ? m_progress->bytes.load() : 0; }
    int sampleRate() const;
    // True when the last Close had to saturate the header's sizes.
    bool sizesSaturated() const { return m_saturated; }
    // False once a write has failed; writeError() tells why. Safe to ask
    // from another thread while the voice writes.
    bool healthy() const { return !m_failed.load(); }
    QString writeError() const;
    std::shared_ptr<const PcmProgress> progress() const { return m_progress; }

    bool begin(int sampleRate, QString *error) override;
    bool write(const qint16 *samples, qsizetype count) override;
    void end(const std::atomic<bool> &cancel) override;

private:
    bool writeHeader(int sampleRate, qint64 dataBytes);
    std::shared_ptr<PcmSink> currentSink() const;
    void setWriteError(const QString &error);

    const qint64 m_dataLimit;
    QFile m_file;
    std::shared_ptr<PcmSink> m_sink; // guarded by m_sinkMutex: Close may run beside a write
    mutable std::mutex m_sinkMutex;
    std::shared_ptr<PcmProgress> m_progress;
    bool m_saturated = false;
    mutable std::mutex m_errorMutex;
    QString m_writeError;
    std::atomic<bool> m_failed{false};
};
