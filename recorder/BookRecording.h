#pragma once
// One recording of a book into numbered MP3 parts, without the window: the
// caller supplies how a part is captured (the window sends the voice's output
// into the stream and runs the sentence reader with the budget), this class
// does the rest: a private working folder, one WAV per part, the encoder
// queue, the part names, and the collected problems for one message at the
// end.

#include "recorder/Mp3Encoder.h"

#include <QStringList>

#include <functional>

class WavFileStream;

namespace recorder {

// The message shown when there is no encoder to record with.
QString missingEncoderMessage();

struct RecordingReport
{
    QStringList files;    // the part files made, in part order
    QStringList problems; // everything the person must learn of
    // One message for all problems; empty when there were none.
    QString message() const { return problems.join(QStringLiteral("\n\n")); }
};

class BookRecording
{
public:
    // Captures one part into the open stream; true while text is left after
    // the budget was used up, false at the end of the text or on Stop.
    using CapturePart = std::function<bool(WavFileStream &stream, qint32 budget)>;

    explicit BookRecording(Mp3Encoder &encoder) : m_encoder(encoder) {}

    void setMaxRunningEncoders(int count) { m_maxRunning = count; }
    // Where the private working folder is made; the system's temporary
    // folder unless set.
    void setWorkRoot(const QString &folder) { m_workRoot = folder; }
    // Tests reach the oversize header without writing 4 GB.
    void setWavDataLimit(qint64 bytes) { m_wavDataLimit = bytes; }

    // target: a normalised name ending in ".mp3"; bitrate: an offered one.
    // Throws AppError when there is nowhere to work, or whatever capture
    // throws (the parts made until then are kept).
    RecordingReport run(const QString &target, const QString &bitrate, qint32 budget,
                        const CapturePart &capture);

private:
    Mp3Encoder &m_encoder;
    int m_maxRunning = 2;
    QString m_workRoot;
    qint64 m_wavDataLimit = -1;
};

} // namespace recorder
