#pragma once
// The encoder queue of one recording. Each part's encode starts with its
// capture and takes the part's PCM from a pipe as the voice speaks it; when
// a part's capture is done the encode drains on while the next part is
// captured, so two encoders can run at once (the second core). Capture of a
// further part waits while two parts are still unfiled. MP3s are filed
// strictly in part order under the names the sequential order gives; a taken
// name keeps the old file and the part goes beside it under a free name.
//
// Nothing is lost silently: every problem is collected for one message at
// the end. A part whose encode or filing fails stops the recording; the
// parts filed before it stay, the parts after it are not filed. An encoder
// that makes no progress for the stall limit counts as failed.

#include "recorder/Mp3Encoder.h"
#include "recorder/PartFiling.h"

#include <QElapsedTimer>
#include <QStringList>

#include <deque>
#include <functional>

namespace recorder {

class PartQueue
{
public:
    // True once the recording is to end without waiting for the encoders.
    using GiveUp = std::function<bool()>;

    static constexpr int kDefaultStallLimitMs = 60000;

    PartQueue(Mp3Encoder &encoder, const QString &bitrate, const QString &workDir,
                int maxRunning = 2);
    ~PartQueue();
    PartQueue(const PartQueue &) = delete;
    PartQueue &operator=(const PartQueue &) = delete;

    void setStallLimit(int ms) { m_stallLimitMs = ms; }

    // Waits, with the window responsive, until another part may start.
    // False when an earlier part failed or giveUp() holds.
    bool waitForRoom(const GiveUp &giveUp);
    // The part is about to be captured; its encode starts. Returns the
    // pipe the part's PCM goes into.
    std::shared_ptr<PcmPipe> startPart(int number, const QString &partFile, int sampleRate);
    // The part just captured holds nothing worth a file: it is not made.
    void dropLastPart();
    // Notes the encodes that have ended or stalled and files the leading
    // parts; the recording calls it from the event loop while it captures.
    void advance();
    // Kills every encode still running; their parts are reported as lost.
    void killRunning(const QString &why);
    // Waits for every encode (killing what is left once giveUp() holds),
    // files what is left; every problem of the recording, in order.
    QStringList finish(const GiveUp &giveUp);

    bool failed() const { return m_failed; }
    // Failed, or a part's encode has failed and will stop the recording
    // once the parts before it are filed.
    bool failing() const;
    int running() const;
    // Since any running encode last moved on; very long when none runs.
    qint64 msSinceProgress() const;
    QStringList filedFiles() const { return m_filed; }

private:
    struct Part
    {
        int number = 0;
        QString mp3Path;
        QString partFile;
        std::shared_ptr<PcmPipe> pipe;
        std::unique_ptr<EncodeJob> job;
        bool ended = false;
        QString failure;
        qint64 progressMark = -1;
        QElapsedTimer sinceProgress;
    };

    void watchStall(Part &part);
    void file(Part &part);
    void fail(const Part &part, const QString &why);
    void discard(Part &part);

    Mp3Encoder &m_encoder;
    const QString m_bitrate;
    const QString m_workDir;
    const int m_maxRunning;
    int m_stallLimitMs = kDefaultStallLimitMs;
    std::deque<Part> m_parts;
    QStringList m_problems;
    QStringList m_filed;
    bool m_failed = false;
};

} // namespace recorder
