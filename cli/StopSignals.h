#pragma once
// SIGINT, SIGTERM and SIGHUP for a program that records without a window: they end
// the recording as Stop does, in order. The handler only notes the signal
// and writes into a pipe whose reading end the event loop watches; the rest
// happens there.

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace recorder {

class StopSignals
{
public:
    // stop runs on the event loop after the first of the signals.
    explicit StopSignals(std::function<void()> stop);
    // Signals from here on end the process at once.
    ~StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // The signal that asked to stop, 0 while none did.
    static int received();

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// "SIGSEGV, Segmentation fault", the second part in the locale's language.
QString signalName(int signal);

} // namespace recorder
