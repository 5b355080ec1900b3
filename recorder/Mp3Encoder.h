#pragma once
// What turns one part's PCM into an MP3: the real lame process, or a fake in
// tests. A job starts when its part starts and takes the part's PCM from its
// pipe while the voice speaks it, so encoding overlaps the capture and no
// part's audio is ever stored whole.

#include "recorder/PcmPipe.h"

#include <QString>

#include <functional>
#include <memory>

namespace recorder {

struct EncodeTask
{
    QString mp3Path;   // where the finished MP3 must be
    QString bitrate;   // kbit/s, one of offeredBitrates()
    int sampleRate = WavFileStream::kDefaultSampleRate; // of the 16-bit mono PCM
    std::shared_ptr<PcmPipe> input; // closed at the part's end
    bool plainFrames = false; // no info frame: the frames are joined to others
    // Called from the event loop soon after the job has ended (never from
    // inside a call to the job), so its owner moves on at once rather than
    // at its next look; a destroyed job never calls it.
    std::function<void()> ended;
};

class EncodeJob
{
public:
    // An unfinished job is killed: its process ends, its input is aborted.
    virtual ~EncodeJob() = default;
    // Moves the job on without blocking; true once it has ended.
    virtual bool poll() = 0;
    // After the end: empty on success, else why no MP3 came out.
    virtual QString failure() const = 0;
    // A count that grows while the job works (input it took, output it
    // wrote), beyond what its part's pipe and file show; 0 when it cannot
    // tell. Only its changes matter.
    virtual qint64 progress() const { return 0; }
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
