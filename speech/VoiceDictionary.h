#pragma once
// The voice's exception dictionary: what the voice says in place of certain
// words. The voice object asks it before every utterance, on its speech
// thread, and speaks what it gets; the book text itself never changes.

#include "speech/SpeechEngine.h"

#include <QString>

class VoiceDictionary
{
public:
    virtual ~VoiceDictionary() = default;

    // The text as the voice says it, the same string when nothing applies.
    virtual QString pronounce(const QString &text, const VoiceToken &voice) = 0;
};
