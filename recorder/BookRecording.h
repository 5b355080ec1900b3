#pragma once
// One recording of a book into numbered MP3 parts, without the window: the
// caller supplies how a part is captured (the window sends the voice's output
// into the stream and runs the sentence reader with the budget), this class
// does the rest: the speech of each part piped straight into its encoder (no
// WAV anywhere), a private working folder for the MP3s being made, the
// encoder queue, the part names, and the collected problems for one message
// at the end.
//
// The recording ends promptly whatever its encoders do: a failed write or
// encode stops the capture at once (through stopCapture), and once Stop is
// asked for, encoders that have not finished within the stop grace are
// killed and their parts reported.

#include "recorder/Mp3Encoder.h"

#include <QStringList>

#include <functional>

namespace recorder {

class OutputFormat;
const OutputFormat &mp3Format();

class PartCutter;

// The message shown when there is no encoder to record with.
QString missingEncoderMessage();

struct RecordingReport
{
    QStringList files;    // the part files made, in part order (as filed)
    QStringList problems; // everything the person must learn of
    int partsCaptured = 0; // parts spoken; a silent one after the end of the text is not made nor counted
    // One message for all problems; empty when there were none.
    QString message() const { return problems.join(QStringLiteral("\n\n")); }
};

class BookRecording
{
public:
    // Captures one part into the open stream; true while text is left after
    // the budget was used up, false at the end of the text or on Stop.
    using CapturePart = std::function<bool(WavFileStream &stream, qint32 budget)>;

    // After Stop, an encoder that moves on may finish its part for up to
    // kStopLimitMs; one that shows no progress for kDefaultStopGraceMs is
    // killed, and its part reported lost.
    static constexpr int kDefaultStopGraceMs = 1000;
    static constexpr int kStopLimitMs = 10000;

    explicit BookRecording(Mp3Encoder &encoder) : m_encoder(encoder) {}

    // Where the private working folder is made; the target's folder unless
    // set.
    void setWorkRoot(const QString &folder) { m_workRoot = folder; }
    // The rate the voice speaks at; the encoder is told it up front.
    void setSampleRate(int rate) { m_sampleRate = rate; }
    // How long an encoder may make no progress before it counts as failed.
    void setStallLimit(int ms) { m_stallLimitMs = ms; }
    // True once the person asked the recording to stop (Stop, Pause, the
    // window closing); looked at while the recording runs.
    void setStopRequested(std::function<bool()> query) { m_stopRequested = std::move(query); }
    // Ends the capture under way after its sentence; called when the
    // recording cannot go on (a write or an encode failed).
    void setStopCapture(std::function<void()> stop) { m_stopCapture = std::move(stop); }
    // Told where each part begins and ends, so that it cuts the parts
    // (the capture asks it before each sentence) and knows their chapters.
    void setPartCutter(PartCutter *cutter) { m_cutter = cutter; }
    // What the parts are made as; MP3 unless set.
    void setFormat(const OutputFormat &format) { m_format = &format; }
    // The number of the first part captured: a resumed recording goes on
    // after the parts it filed before.
    void setFirstPart(int number) { m_firstPart = qMax(1, number); }
    // Told of each part as it is filed, in part order.
    void setPartFiled(std::function<void(const QString &file)> filed) { m_partFiled = std::move(filed); }

    // target: a normalised name ending in the format's suffix; bitrate: one
    // the format offers.
    // Throws AppError when there is nowhere to work, or whatever capture
    // throws (the parts made until then are kept).
    RecordingReport run(const QString &target, const QString &bitrate, qint32 budget,
                        const CapturePart &capture);

private:
    Mp3Encoder &m_encoder;
    QString m_workRoot;
    int m_sampleRate = WavFileStream::kDefaultSampleRate;
    int m_stallLimitMs = 60000;
    std::function<bool()> m_stopRequested;
    std::function<void()> m_stopCapture;
    std::function<void(const QString &)> m_partFiled;
    PartCutter *m_cutter = nullptr;
    const OutputFormat *m_format = &mp3Format();
    int m_firstPart = 1;
};

} // namespace recorder
