#pragma once
// Waiting for the voice without blocking the thread: the thread sits in its
// event loop and the voice's end wakes it, so keys, accessibility requests,
// D-Bus calls and the encoders' pipes are served the moment they come.

class QString;
class SpVoice;

namespace sentences {

// Returns once everything the voice was given has been said or cut off.
void waitForVoice(SpVoice &voice);
// Hands text to the voice and waits for it.
void speakToEnd(SpVoice &voice, const QString &text);

} // namespace sentences
