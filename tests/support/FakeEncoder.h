#pragma once
// An encoder for tests and benchmarks that needs no lame: each job takes the
// part's PCM from its pipe and records it, and writes a small but valid MP3
// while it goes (silent frames whose spare bytes carry the PCM, so taggers
// and decoders take it and pcmOf gives the PCM back); or fails, breaks its
// input, or hangs, on demand. Parts are told apart by their number (the
// working file's name).

#include "recorder/Mp3Encoder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

class FakeEncoder : public recorder::Mp3Encoder
{
public:
    QSet<int> failParts;         // these parts end with failureText once their input ended
    QString failureText = QStringLiteral("сбой по заказу теста");
    QMap<int, qint64> breakAfter; // part -> bytes taken before its input breaks (a short write)
    QString breakText = QStringLiteral("Broken pipe");
    QSet<int> hangParts;         // these parts take nothing and never end
    QSet<int> lingerParts;       // these take everything and never end
    QMap<int, int> holdPolls;    // part -> polls it stays running after its input ended
    QMap<int, qint64> pacePerPoll; // part -> most bytes it takes a poll: slow, but working

    // What happened, for the test to look at.
    QList<recorder::EncodeTask> tasks;
    QMap<int, QByteArray> pcm;   // part -> PCM it was given
    QList<int> endOrder;
    QSet<QString> workFilesSeen; // every name seen in the working folder while encoding
    int running = 0;
    int maxRunning = 0;
    int killed = 0;              // jobs ended from outside before their end

    std::unique_ptr<recorder::EncodeJob> start(const recorder::EncodeTask &task) override;

    // The frames for pcm, as a job writes them: MPEG-2 layer III, 64 kbit/s,
    // 22050 Hz, mono, each frame silent (no Huffman data) with up to
    // kPcmPerFrame bytes of PCM in its ancillary data, two frames at least.
    static constexpr int kFrameBytes = 208;
    static constexpr int kPcmPerFrame = kFrameBytes - 4 - 9 - 1; // header, side info, count
    static QByteArray frames(const QByteArray &pcm);
    // The PCM a fake MP3 carries, whatever tags were put around its frames;
    // "<missing>" when the file cannot be read.
    static QByteArray pcmOf(const QString &mp3);
};

// Hands out one FakeEncoder, or nothing (the missing encoder); or the real
// encoder a test puts in, for real MP3 parts.
class FakeEncoderProvider : public recorder::EncoderProvider
{
public:
    std::shared_ptr<FakeEncoder> fake = std::make_shared<FakeEncoder>();
    std::shared_ptr<recorder::Mp3Encoder> real;
    bool missing = false;
    int asked = 0;

    std::shared_ptr<recorder::Mp3Encoder> encoder() override
    {
        ++asked;
        if (missing)
            return nullptr;
        if (real)
            return real;
        return fake;
    }
};
