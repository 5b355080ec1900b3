// vilmeru-record: the recording engine without a window.

#include "cli/CommandLine.h"

#include <QCoreApplication>

// The version is set before the run because parseCommandLine reads it for --version;
// runCommandLine's result becomes the exit status.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vilmeru-record"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VILMERU_VERSION));
    return recorder::runCommandLine(QCoreApplication::arguments());
}
