#pragma once
// Waiting on the user-interface thread without freezing the window: the
// wait runs the event loop in short slices (repaints, timers, the encoders'
// pipes), leaving the user's input queued until the wait is over.

#include <functional>

namespace recorder {

// Runs events for about ms milliseconds, user input excluded.
void pumpEvents(int ms);

// Pumps until done() holds, looking at it every sliceMs.
void pumpUntil(const std::function<bool()> &done, int sliceMs = 20);

} // namespace recorder
