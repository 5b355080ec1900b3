#pragma once
// The command-line recorder: options, voices, and the books recorded one
// after another or, with -j, in worker processes of the program itself
// (the speech engine speaks one text at a time per process).

#include <QStringList>

namespace recorder {

// Exit statuses: every book recorded, some not (or some without part of
// their text), the command line was wrong. A worker process tells its parent
// that its book was recorded without part of its text by the last one.
enum ExitStatus { ExitRecorded = 0, ExitSomeFailed = 1, ExitUsage = 2, ExitWorkerInPart = 3 };

// arguments as QCoreApplication::arguments() gives them.
int runCommandLine(const QStringList &arguments);

} // namespace recorder
