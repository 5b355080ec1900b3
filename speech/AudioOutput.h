#pragma once
// Where the voice's PCM goes: the sound device, a WAV file stream, or a
// buffer in tests. The speech worker thread calls begin, write and end once
// per utterance, in that order; nothing else touches an output while an
// utterance is under way.

#include <QString>
#include <QtGlobal>

#include <atomic>

class AudioOutput
{
public:
    virtual ~AudioOutput() = default;

    // Before the first samples of an utterance: 16-bit signed mono PCM at
    // sampleRate. False, with *error set, when the output cannot take audio.
    virtual bool begin(int sampleRate, QString *error) = 0;
    // False asks the engine to stop synthesising this utterance.
    virtual bool write(const qint16 *samples, qsizetype count) = 0;
    // Returns once the utterance's audio is out (played, or on disk), or as
    // soon as cancel becomes true.
    virtual void end(const std::atomic<bool> &cancel) = 0;
};
