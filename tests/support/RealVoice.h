#pragma once
// A book spoken by a real engine (espeak-ng, or RHVoice in a build with it)
// through the program's own part capture (the voice object and the sentence
// reader's cut), for tests that record what the record button would. One
// engine of each kind serves the whole process: libespeak-ng is set up once.

#include "recorder/SentenceCapture.h"
#include "speech/SpVoice.h"

#include <QString>

#include <memory>

class CountingEngine;

class RealVoice
{
public:
    // Throws std::runtime_error when the engine is missing or has no voices.
    explicit RealVoice(const QString &text, const QString &engineName = QStringLiteral("espeak"), int rate = 0);
    ~RealVoice();

    // One part, as BookRecording asks for it.
    bool capture(WavFileStream &stream, qint32 budget) { return m_capture.capture(stream, budget); }
    void setCutter(recorder::PartCutter *cutter) { m_capture.setCutter(cutter); }
    int sampleRate() const { return m_voice.sampleRate(); }
    VoiceToken voice() const { return m_voice.Voice(); }
    // Sentences handed to the engine so far.
    int sentencesSpoken() const;

private:
    std::shared_ptr<CountingEngine> m_engine;
    SpVoice m_voice;
    recorder::SentenceCapture m_capture;
};
