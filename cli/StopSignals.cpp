/*
 * Turns stop signals into a call on the event loop. noteSignal records the first signal and writes
 * a byte into a pipe; the notifier then wakes, empties the pipe and calls stop. The pipe and the
 * recorded signal belong to the whole process and outlive a StopSignals object.
 */
#include "cli/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace recorder {

namespace {

// A terminal closed (SIGHUP) ends the recording as Ctrl+C and kill do.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_signal = 0;
int g_pipe[2] = {-1, -1};

// A handler can interrupt code that is about to read errno, so errno is put back after write. The
// pipe is non-blocking, so a full one cannot hang the handler.
void noteSignal(int signal)
{
    const int saved = errno;
    if (g_signal == 0)
        g_signal = signal;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals(std::function<void()> stop)
{
    // One pipe for the process: a handler may still run once a watch ends.
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [stop = std::move(stop)] {
        char bytes[16];
        // Emptied until read gets nothing more, so several signals waiting together call stop
        // once.
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        stop();
    });
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals()
{
    for (const int signal : kStopSignals)
        std::signal(signal, SIG_DFL);
}

int StopSignals::received()
{
    return g_signal;
}

QString signalName(int signal)
{
    const char *abbreviation = sigabbrev_np(signal);
    const char *description = strsignal(signal);
    return QStringLiteral("SIG%1, %2").arg(QString::fromLatin1(abbreviation ? abbreviation : "?"),
                                           QString::fromLocal8Bit(description ? description : ""));
}

} // namespace recorder
