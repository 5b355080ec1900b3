#pragma once
// How often applying the rules to the book lets the window handle its
// messages (and shows it the text so far); tests set 0 to see every step.

namespace rules {
extern int applyPumpIntervalMs;
}
