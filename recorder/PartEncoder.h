#pragma once
// The encoder queue of one recording. Each part's encode starts with its
// capture and follows the WAV as it grows; when a part's capture is done the
// encode drains on while the next part is captured, so two encoders can run
// at once (the second core). Capture of a further part waits while two parts
// are still unfiled, so at most two WAVs are on disk and a part that fails
// late has not let the capture run far ahead of it. MP3s are filed strictly in part
// order under the names the sequential order gives; a taken name keeps the
// old file and the part goes beside it under a free name.
//
// Nothing is lost silently: every problem is collected for one message at
// the end. A part whose encode or filing fails stops the recording; the
// parts filed before it stay, the parts after it are not filed.

#include "recorder/Mp3Encoder.h"

#include <QStringList>

#include <deque>

namespace recorder {

class PartEncoder
{
public:
    PartEncoder(Mp3Encoder &encoder, const QString &bitrate, const QString &workDir,
                int maxRunning = 2);
    ~PartEncoder();
    PartEncoder(const PartEncoder &) = delete;
    PartEncoder &operator=(const PartEncoder &) = delete;

    // Waits, keeping the window painted, until another part may start.
    // False when an earlier part failed and the recording has to stop.
    bool waitForRoom();
    // The part is about to be captured into wavPath; its encode starts.
    void startPart(int number, const QString &wavPath, const QString &partFile,
                   std::shared_ptr<const PcmProgress> progress);
    // The part just captured holds nothing worth a file: it is not made.
    void dropLastPart();
    // Waits for every encode, files what is left; every problem of the
    // recording, in the order they arose.
    QStringList finish();

    bool failed() const { return m_failed; }
    int running() const;
    QStringList filedFiles() const { return m_filed; }

private:
    struct Part
    {
        int number = 0;
        QString wavPath;
        QString mp3Path;
        QString partFile;
        std::unique_ptr<EncodeJob> job;
        bool ended = false;
    };

    void advance();
    void file(Part &part);
    void fail(const Part &part, const QString &why);
    void discard(Part &part);

    Mp3Encoder &m_encoder;
    const QString m_bitrate;
    const QString m_workDir;
    const int m_maxRunning;
    std::deque<Part> m_parts;
    QStringList m_problems;
    QStringList m_filed;
    bool m_failed = false;
};

} // namespace recorder
