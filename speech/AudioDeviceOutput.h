#pragma once
// The sound card as an audio output. A QAudioSink lives on a thread of its
// own with an event loop, so that playback goes on while the window's thread
// is busy or blocked; the speech worker only hands it PCM.

#include "speech/AudioOutput.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <mutex>

class QThread;
class AudioDevicePlayer;

class AudioDeviceOutput : public AudioOutput
{
public:
    AudioDeviceOutput();
    ~AudioDeviceOutput() override;

    bool begin(int sampleRate, QString *error) override;
    bool write(const qint16 *samples, qsizetype count) override;
    void end(const std::atomic<bool> &cancel) override;

    // Called on the audio thread when an utterance's first samples go to the
    // device (used to measure latency).
    void setFirstSamplesHook(std::function<void()> hook);

private:
    friend class AudioDevicePlayer;

    // Shared with the player thread.
    struct Shared
    {
        std::mutex mutex;
        QByteArray pending;        // PCM not yet handed to the device
        qint64 utteranceBytes = 0; // all PCM of the utterance so far
        bool firstSent = false;
        QElapsedTimer sinceFirst;
        std::function<void()> firstHook;
    };

    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
    AudioDevicePlayer *m_player = nullptr;
    int m_sampleRate = 0;
};
