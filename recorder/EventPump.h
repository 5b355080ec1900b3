#pragma once
// Waiting on the user-interface thread without freezing the window: the
// wait runs the event loop in short slices (repaints, timers, the encoders'
// pipes, and the person's clicks and keys, so Stop can be pressed).
//
// The slices go to the event dispatcher directly rather than through a
// local QEventLoop: once the application has begun to quit, a local loop
// returns at once and a wait built on it would spin without end.

#include <functional>

namespace recorder {

// Runs events for about ms milliseconds.
void pumpEvents(int ms);

// Pumps until done() holds, looking at it every sliceMs.
void pumpUntil(const std::function<bool()> &done, int sliceMs = 20);

} // namespace recorder
