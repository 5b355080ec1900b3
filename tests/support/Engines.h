#pragma once
// The speech engines a contract is checked on: the fake, espeak-ng and, in a
// build with it, RHVoice. Each real engine is made once per process, as a
// program makes it (espeak-ng keeps global state).

#include "speech/SpeechEngine.h"

#include <QStringList>

#include <memory>

namespace engines {

// "fake", "espeak", "rhvoice".
QStringList names();
// Null when this build has no such engine; *why then says so.
std::shared_ptr<SpeechEngine> make(const QString &name, QString *why);
// The engine's first Russian voice; an empty token when it has none.
VoiceToken russianVoice(SpeechEngine &engine);
// RHVoice must be there wherever its sources are (CI builds it from them):
// only then may a test of it skip.
bool rhvoiceExpected();

} // namespace engines
