// From the start of the program to its window shown on screen, with the
// real speech engine listing its voices. Run it several times for a median.

#include "app/TForm1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QElapsedTimer t;
    t.start();
    QApplication app(argc, argv);
    const double appMs = t.nsecsElapsed() / 1e6;
    TForm1 form(FormServices::real());
    const double formMs = t.nsecsElapsed() / 1e6;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 5000))
        std::printf("window not exposed\n");
    std::printf("start to window shown: %.0f ms (limit 500 ms); application %.0f ms, window built %.0f ms\n",
                t.nsecsElapsed() / 1e6, appMs, formMs);
    return 0;
}
