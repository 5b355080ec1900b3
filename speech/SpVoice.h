#pragma once
// The voice object the window speaks through. Speak queues an utterance and
// returns at once; a worker thread synthesises it and hands the PCM to the
// output that was current when Speak was called. WaitUntilDone blocks the
// caller for at most the given time and returns the moment speech has ended.
// The voice says every utterance as its exception dictionary tells it to.

#include "speech/AudioOutput.h"
#include "speech/SpeechEngine.h"
#include "speech/VoiceDictionary.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

enum SpeechVoiceSpeakFlags {
    SVSFDefault = 0,
    SVSFlagsAsync = 1,
    SVSFPurgeBeforeSpeak = 2,
    // The text already carries the voice's marks (speech/VoiceMarks.h), as a
    // pronunciation of the dictionary does; other texts lose any marker.
    SVSFVoiceMarks = 0x100,
};

// Tells the thread that made the voice that all queued speech has ended (or
// was cut off). It is emitted on the speech thread, so a receiver on the
// window's thread hears it as a queued event and can wait in its event loop.
class SpeechEnded : public QObject
{
    Q_OBJECT
signals:
    void ended();
};

class SpVoice
{
public:
    // Called on the caller's thread when a call fails: call names the
    // operation, reason says why. It may throw to abort the command.
    using FailureHandler = std::function<void(const QString &call, const QString &reason)>;

    SpVoice(std::shared_ptr<SpeechEngine> engine, AudioOutput *soundOutput,
            std::shared_ptr<VoiceDictionary> dictionary = nullptr);
    ~SpVoice();
    SpVoice(const SpVoice &) = delete;
    SpVoice &operator=(const SpVoice &) = delete;

    void setFailureHandler(FailureHandler handler) { m_failure = std::move(handler); }

    // False when the engine cannot list its voices.
    bool GetVoices(QList<VoiceToken> *voices);

    void setVoice(const VoiceToken &voice);
    VoiceToken Voice() const;
    int Rate() const { return m_rate; }
    void setRate(int rate);
    int Volume() const { return m_volume; }
    void setVolume(int volume);
    // The voice never changes an output's format, so there is nothing to
    // allow: a recording's stream takes only the rate it was opened at
    // (begin refuses any other), the sound output follows the voice. The
    // recorder still makes the call, as the step that says so.
    void setAllowAudioOutputFormatChangesOnNextSet(bool) {}
    // nullptr means the sound output again.
    void setAudioOutputStream(AudioOutput *output);
    AudioOutput *AudioOutputStream() const { return m_output; }
    AudioOutput *soundOutput() const { return m_soundOutput; }

    // Throws AppError when the engine cannot be started at all.
    void Speak(const QString &text, int flags);
    // The text that will most likely be spoken next, in the voice and rate
    // now set: it is made meanwhile on a thread of its own, so that the
    // pause between two sentences is the voice's own, not the time the
    // engine takes to begin the next one. A Speak of anything else, a
    // change of voice or rate, Purge or the next Prepare drop it.
    void Prepare(const QString &text);
    // ms < 0 waits without limit. True once all queued speech is finished
    // and no output is written to any more (a cut-off utterance stops at
    // its next block of samples).
    bool WaitUntilDone(int ms);
    // Cuts off the utterance under way and every queued one at once, as a
    // Speak with SVSFPurgeBeforeSpeak does; true when there was any.
    bool Purge();
    // Emits ended() each time the queue runs empty.
    const SpeechEnded *endSignal() const { return &m_ended; }

    // The text as printed goes through the speech front end (numbers,
    // abbreviations, ё, passages in other languages for a voice that can
    // hand them over) before the engine; off, it is read as printed.
    void setFrontEnd(bool on) { m_frontEnd = on; }
    bool frontEnd() const { return m_frontEnd; }
    // The sample rate of the voice now set.
    int sampleRate() const;
    // Called on the speech thread with each event of the utterance under
    // way (positions in the text as given to Speak, before the dictionary).
    void setEventHandler(SpeechEngine::EventSink handler) { m_events = std::move(handler); }

private:
    struct Prepared;
    struct Job
    {
        QString text;
        bool marked = false;
        VoiceToken voice;
        int rate = 0;
        int volume = 100;
        AudioOutput *output = nullptr;
        quint64 generation = 0;
        std::shared_ptr<Prepared> prepared; // made ahead, when it was
    };

    void run();
    void prepareLoop();
    void speakJob(const Job &job);
    QString engineText(const QString &text, bool marked, const VoiceToken &voice) const;
    std::shared_ptr<Prepared> takePreparedLocked(const Job &job);
    bool playPrepared(Prepared &prepared, const SpeechEngine::PcmSink &sink, QString *error);
    void dropPreparedLocked();
    void reportPendingError();
    bool purgeLocked();

    std::shared_ptr<SpeechEngine> m_engine;
    std::shared_ptr<VoiceDictionary> m_dictionary;
    AudioOutput *m_soundOutput;
    AudioOutput *m_output;
    FailureHandler m_failure;

    VoiceToken m_voice;
    int m_rate = 0;
    int m_volume = 100;
    std::atomic<bool> m_frontEnd{true};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Job> m_queue;
    int m_pending = 0;
    bool m_running = false;
    bool m_speaking = false; // the worker is inside a job, cut off or not
    bool m_quit = false;
    QString m_error;
    std::atomic<quint64> m_generation{0};
    std::atomic<bool> m_cancel{false};
    SpeechEnded m_ended;
    SpeechEngine::EventSink m_events;
    std::thread m_worker;

    // Guarded by m_mutex: the text asked for ahead, and the one being made.
    std::deque<std::shared_ptr<Prepared>> m_prepareQueue;
    std::shared_ptr<Prepared> m_prepared;
    std::condition_variable m_prepareWake;
    std::condition_variable m_preparedGrew;
    std::thread m_preparer;
};
