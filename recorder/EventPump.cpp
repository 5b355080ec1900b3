#include "recorder/EventPump.h"

#include <QEventLoop>
#include <QTimer>

namespace recorder {

void pumpEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void pumpUntil(const std::function<bool()> &done, int sliceMs)
{
    while (!done())
        pumpEvents(sliceMs);
}

} // namespace recorder
