#pragma once
// An encoder for tests and benchmarks that needs no lame: each job keeps the
// part's PCM as its "MP3" and records it, or fails, or hangs, on demand.
// Parts are told apart by their number (the working file's name).

#include "recorder/Mp3Encoder.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>

class FakeEncoder : public recorder::Mp3Encoder
{
public:
    QSet<int> failParts;      // these parts end with failureText
    QString failureText = QStringLiteral("сбой по заказу теста");
    QSet<int> hangParts;      // these parts never end by themselves
    QMap<int, int> holdPolls; // part -> polls it stays running after its input ended

    // What happened, for the test to look at.
    QList<recorder::EncodeTask> tasks;
    QMap<int, QByteArray> pcm; // part -> PCM it was given, once its input ended
    QList<int> endOrder;
    int running = 0;
    int maxRunning = 0;
    int maxWavsOnDisk = 0;
    int killed = 0;           // jobs abandoned before their end

    std::unique_ptr<recorder::EncodeJob> start(const recorder::EncodeTask &task) override;
};

// Hands out one FakeEncoder, or nothing (the missing encoder).
class FakeEncoderProvider : public recorder::EncoderProvider
{
public:
    std::shared_ptr<FakeEncoder> fake = std::make_shared<FakeEncoder>();
    bool missing = false;
    int asked = 0;

    std::shared_ptr<recorder::Mp3Encoder> encoder() override
    {
        ++asked;
        return missing ? nullptr : fake;
    }
};
