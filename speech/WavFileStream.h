#pragma once
// The voice's output into a WAV file (16-bit signed mono PCM), one file per
// recorded part. The header is rewritten with the real sizes on Close; a part
// too long for the 32-bit sizes of a WAV header gets 0xFFFFFFFF there, and the
// PCM after the header is still all written, so whoever reads it by the byte
// count of progress() (the encoder does) gets the whole part.
//
// The PCM is written unbuffered and progress() is published after each
// write, so an encoder may read the file while it grows.

#include "speech/AudioOutput.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <memory>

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
    // Completes the header; the file is whole on disk afterwards.
    void Close();

    bool isOpen() const { return m_file.isOpen(); }
    QString path() const { return m_file.fileName(); }
    qint64 dataBytes() const { return m_progress ? m_progress->bytes.load() : 0; }
    int sampleRate() const;
    // True when the last Close had to saturate the header's sizes.
    bool sizesSaturated() const { return m_saturated; }
    // False once a write to the file has failed; writeError() tells why.
    bool healthy() const { return m_writeError.isEmpty(); }
    QString writeError() const { return m_writeError; }
    std::shared_ptr<const PcmProgress> progress() const { return m_progress; }

    bool begin(int sampleRate, QString *error) override;
    bool write(const qint16 *samples, qsizetype count) override;
    void end(const std::atomic<bool> &cancel) override;

private:
    bool writeHeader(int sampleRate, qint64 dataBytes);

    const qint64 m_dataLimit;
    QFile m_file;
    std::shared_ptr<PcmProgress> m_progress;
    bool m_saturated = false;
    QString m_writeError;
};
