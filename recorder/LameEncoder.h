#pragma once
// The external encoder lame, started directly (no command interpreter) with
// an argument list. It reads the part's PCM as raw 16-bit mono from its
// standard input, fed from the part's pipe as the voice speaks; its length
// is bounded by nothing but the disk the MP3 goes to.

#include "recorder/StretchEncoder.h"

#include <QStringList>

namespace recorder {

// lame beside the program first, then on the PATH; empty when neither.
QString findLame(const QString &programDir);

// The arguments for one part: raw input format, the bitrate, high quality;
// plainFrames leaves out the info frame, for frames joined to others.
QStringList lameArguments(int sampleRate, const QString &bitrate, const QString &mp3Path,
                          bool plainFrames = false);

class LameEncoder : public Mp3Encoder
{
public:
    explicit LameEncoder(const QString &program) : m_program(program) {}
    std::unique_ptr<EncodeJob> start(const EncodeTask &task) override;

private:
    QString m_program;
};

// The program's encoder: every part cut into stretches encoded by lame on
// every core and joined.
std::shared_ptr<Mp3Encoder> everyCoreEncoder(const QString &program);
StretchEncoder::Options everyCoreOptions();

// lame beside the program or on the PATH, looked up on every request.
class LameEncoderProvider : public EncoderProvider
{
public:
    explicit LameEncoderProvider(const QString &programDir) : m_programDir(programDir) {}
    std::shared_ptr<Mp3Encoder> encoder() override;

private:
    QString m_programDir;
};

} // namespace recorder
