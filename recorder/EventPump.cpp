/*
 * Waits by running Qt's event dispatcher in slices; pumpUntil tests its condition before the first
 * slice, so one that already holds costs no wait at all.
 */
#include "recorder/EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

namespace recorder {

void pumpEvents(int ms)
{
    // Wakes the dispatcher when nothing else does.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    const QDeadlineTimer deadline(ms);
    while (wake.isActive() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void pumpUntil(const std::function<bool()> &done, int sliceMs)
{
    while (!done())
        pumpEvents(sliceMs);
}

} // namespace recorder
