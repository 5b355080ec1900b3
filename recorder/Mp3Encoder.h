#pragma once
// What turns one part's PCM into an MP3: the real lame process, or a fake in
// tests. A job starts when its part starts and follows the part's WAV while
// it is written (PcmProgress), so encoding overlaps the capture.

#include "speech/WavFileStream.h"

#include <QString>

#include <memory>

namespace recorder {

struct EncodeTask
{
    QString wavPath;   // the part's WAV, growing until progress->closed
    QString mp3Path;   // where the finished MP3 must be
    QString bitrate;   // kbit/s, one of offeredBitrates()
    std::shared_ptr<const PcmProgress> progress;
};

class EncodeJob
{
public:
    virtual ~EncodeJob() = default; // an unfinished job is abandoned
    // Moves the job on without blocking; true once it has ended.
    virtual bool poll() = 0;
    // After the end: empty on success, else why no MP3 came out.
    virtual QString failure() const = 0;
};

class Mp3Encoder
{
public:
    virtual ~Mp3Encoder() = default;
    virtual std::unique_ptr<EncodeJob> start(const EncodeTask &task) = 0;
};

// Where the window gets its encoder from, asked anew for every recording so
// that an encoder installed meanwhile is found; null when there is none.
class EncoderProvider
{
public:
    virtual ~EncoderProvider() = default;
    virtual std::shared_ptr<Mp3Encoder> encoder() = 0;
};

} // namespace recorder
