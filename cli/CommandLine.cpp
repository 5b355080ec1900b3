/*
 * Turns the program's arguments into recorded books and an exit status. After parsing and the
 * search for the encoder, the books are recorded either in this process or by child copies of the
 * program, run from an event loop. Both ways report through one ProgressLines and fill the same
 * two lists, failed and partial, from which the status is worked out. A child speaks to its parent
 * through standard error, where marked lines carry progress, and through its exit status. A
 * received signal ends the starting of further books and overrides the lists in the status.
 */
#include "cli/CommandLine.h"

#include "base/AppError.h"
#include "cli/BookJob.h"
#include "cli/CommandLineOptions.h"
#include "recorder/LameEncoder.h"
#include "cli/ProgressLines.h"
#include "cli/StopSignals.h"
#include "speech/EngineSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

namespace recorder {

namespace {

// A worker's progress lines start with this byte; every other line it
// writes is for the person and is passed on as it is.
constexpr char kProgressMark = '\x1f';

// Short form for progress lines; the closing summary shows the paths as given, since books in
// different folders can share a name.
QString bookName(const QString &book)
{
    return QFileInfo(book).fileName();
}

bool stopping()
{
    return StopSignals::received() != 0;
}

void print(FILE *out, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

// Records the books here, one after another; false when any failed. Books
// recorded without part of their text go to *partial.
bool recordHere(const CommandLineOptions &options, const std::shared_ptr<SpeechEngine> &engine,
                ProgressLines &lines, QStringList *failed, QStringList *partial)
{
    // Books not reached because of a signal go into neither list; the exit status then comes from
    // the signal.
    for (int i = 0; i < options.books.size() && !stopping(); ++i) {
        const QString &book = options.books[i];
        const QString name = bookName(book);
        lines.line(localized(QStringLiteral("%1: запись").arg(name), QStringLiteral("%1: recording").arg(name)));
        BookJobEvents events;
        events.stopRequested = stopping;
        events.partStarted = [&](int part) {
            lines.line(localized(QStringLiteral("%1: часть %2"), QStringLiteral("%1: part %2")).arg(name).arg(part));
        };
        events.progress = [&, i](double done) {
            // A worker leaves the display to its parent and sends its share as a marked line.
            if (options.worker) {
                std::fprintf(stderr, "%c%.4f\n", kProgressMark, done);
                std::fflush(stderr);
            } else {
                lines.bookProgress(i, done);
            }
        };
        const BookJobResult result = recordBookFile(book, options.job, engine, events);
        for (const QString &problem : result.problems + result.notes)
            lines.line(QStringLiteral("%1: %2").arg(name, problem));
        // Told whether or not the recording succeeded, but only a recorded book counts as partial
        // below.
        if (!result.incomplete.isEmpty())
            lines.line(QStringLiteral("%1: %2").arg(name, result.incomplete));
        // Asked before stopping(), so a book completed just as a signal arrives still counts as
        // recorded.
        if (result.recorded) {
            lines.line(localized(QStringLiteral("%1: записана, частей: %2, список %3"),
                                 QStringLiteral("%1: recorded, parts: %2, playlist %3"))
                           .arg(name).arg(result.files.size()).arg(QDir::toNativeSeparators(result.playlist)));
            if (!result.incomplete.isEmpty())
                *partial << book;
        } else if (stopping()) {
            lines.line(localized(QStringLiteral("%1: запись прервана сигналом, сохранено частей: %2"),
                                 QStringLiteral("%1: recording interrupted by a signal, parts kept: %2"))
                           .arg(name).arg(result.files.size()));
            *failed << book;
        } else if (!result.files.isEmpty()) {
            // What was made stays, and the person learns where.
            lines.line(localized(QStringLiteral("%1: записана не полностью, сохранено частей: %2, список %3"),
                                 QStringLiteral("%1: recorded in part, parts kept: %2, playlist %3"))
                           .arg(name).arg(result.files.size())
                           .arg(result.playlist.isEmpty() ? QStringLiteral("—") : QDir::toNativeSeparators(result.playlist)));
            for (const QString &file : result.files)
                lines.line(QStringLiteral("  %1").arg(QDir::toNativeSeparators(file)));
            *failed << book;
        } else {
            lines.line(localized(QStringLiteral("%1: НЕ ЗАПИСАНА"), QStringLiteral("%1: NOT RECORDED")).arg(name));
            *failed << book;
        }
    }
    return failed->isEmpty();
}

// Up to options.jobs workers at once, each the program itself with one book.
bool recordInWorkers(const CommandLineOptions &options, ProgressLines &lines, QStringList *failed,
                     QStringList *partial)
{
    const QString program = QCoreApplication::applicationFilePath();
    QEventLoop loop;
    int next = 0;
    int running = 0;
    // -1 stands for a book with no usable exit status: never started, failed to start or crashed.
    // The count at the end takes it as failed.
    QList<int> codes(options.books.size(), -1);
    std::function<void()> startMore;
    // Fills the free places and is called again by the handlers whenever a worker ends. The
    // handlers hold locals by reference, which works because the loop runs inside this function.
    startMore = [&] {
        while (running < options.jobs && next < options.books.size() && !stopping()) {
            const int index = next++;
            // As a child of the loop the worker can be found by the signal handler below and is
            // destroyed with the loop at the latest.
            auto *worker = new QProcess(&loop);
            // A worker ends with this process, however this one ends.
            const pid_t parent = ::getpid();
            // Runs in the child before the program is loaded. If the parent died before prctl took
            // effect, no death signal would come, so the parent's id is compared as well.
            worker->setChildProcessModifier([parent] {
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (::getppid() != parent)
                    ::_exit(ExitSomeFailed);
            });
            // Output arrives in arbitrary pieces, so an unfinished line waits here: "ab" and then
            // "c\n" give one line "abc".
            auto pending = std::make_shared<QByteArray>();
            worker->setProcessChannelMode(QProcess::ForwardedOutputChannel);
            QObject::connect(worker, &QProcess::readyReadStandardError, &loop, [&, worker, pending, index] {
                *pending += worker->readAllStandardError();
                qsizetype end;
                while ((end = pending->indexOf('\n')) >= 0) {
                    const QByteArray line = pending->left(end);
                    pending->remove(0, end + 1);
                    if (line.startsWith(kProgressMark))
                        lines.bookProgress(index, line.mid(1).toDouble());
                    else
                        lines.line(QString::fromLocal8Bit(line));
                }
            });
            QObject::connect(worker, &QProcess::finished, &loop, [&, worker, index](int code, QProcess::ExitStatus status) {
                // After a crash code is a signal number, and signal 3 would otherwise pass for
                // ExitWorkerInPart.
                codes[index] = status == QProcess::NormalExit ? code : -1;
                if (status == QProcess::CrashExit && !stopping())
                    lines.line(localized(QStringLiteral("%1: рабочий процесс аварийно завершён сигналом %2 (%3)"),
                                         QStringLiteral("%1: the worker process was killed by signal %2 (%3)"))
                                   .arg(bookName(options.books[index])).arg(code).arg(signalName(code)));
                // An ended worker's book counts as done whatever its result, so its share does not
                // stand still.
                lines.bookProgress(index, 1.0);
                // The worker is still emitting this signal, so it can't be deleted at once.
                worker->deleteLater();
                // Freed before startMore, which otherwise would see no free place. The loop ends
                // only when nothing runs and nothing more may start.
                --running;
                startMore();
                if (running == 0 && (next >= options.books.size() || stopping()))
                    loop.quit();
            });
            QObject::connect(worker, &QProcess::errorOccurred, &loop, [&, worker, index](QProcess::ProcessError error) {
                // A worker that fails to start never emits finished, so its place is freed here.
                // Other errors must be left alone: a crash also emits finished, and running would
                // drop twice.
                if (error != QProcess::FailedToStart)
                    return;
                lines.line(QStringLiteral("%1: %2").arg(bookName(options.books[index]), worker->errorString()));
                worker->deleteLater();
                --running;
                startMore();
                if (running == 0 && (next >= options.books.size() || stopping()))
                    loop.quit();
            });
            // Counted before start, which may report a failure before it returns and so lower the
            // count already.
            ++running;
            worker->start(program, options.workerArguments(options.books[index]));
        }
    };
    // On a signal the workers stop as this process does, each keeping and
    // listing what it has recorded.
    const StopSignals watch([&loop] {
        // Ended workers awaiting deletion are still children of the loop. Their process id is 0,
        // and kill with 0 would signal this whole process group.
        for (QProcess *worker : loop.findChildren<QProcess *>())
            if (worker->state() != QProcess::NotRunning)
                ::kill(pid_t(worker->processId()), SIGTERM);
    });
    startMore();
    // If every start has already failed, quit was called before the loop ran and has no effect, so
    // exec would never return.
    if (running > 0)
        loop.exec();
    for (int i = 0; i < options.books.size(); ++i)
        if (codes[i] == ExitWorkerInPart)
            *partial << options.books[i];
        else if (codes[i] != ExitRecorded)
            *failed << options.books[i];
    return failed->isEmpty();
}

} // namespace

int runCommandLine(const QStringList &arguments)
{
    // Standard error may be a pipe whose reader is gone (a worker's parent
    // killed outright): the recording still ends in order.
    std::signal(SIGPIPE, SIG_IGN);
    std::shared_ptr<SpeechEngine> engine = systemEngines();
    CommandLineOptions options;
    try {
        options = parseCommandLine(arguments, *engine);
    } catch (const UsageError &error) {
        print(stderr, error.message());
        print(stderr, localized(QStringLiteral("Подробнее: %1 --help"), QStringLiteral("See: %1 --help"))
                          .arg(QFileInfo(arguments.value(0)).fileName()));
        return ExitUsage;
    }
    // Tests for null, not empty: even an empty text that was set ends the run here.
    if (!options.earlyOutput.isNull()) {
        std::fputs(options.earlyOutput.toLocal8Bit().constData(), stdout);
        return ExitRecorded;
    }
    // Looked for before any book is opened, so a missing encoder is reported once and not for each
    // book.
    options.job.lame = findLame(QCoreApplication::applicationDirPath());
    if (options.job.lame.isEmpty()) {
        print(stderr, localized(QStringLiteral("Кодировщик MP3 lame не найден ни рядом с программой, ни в PATH. "
                                               "Установите его (пакет lame) и запустите запись снова. "
                                               "Ни одна книга не записана."),
                                QStringLiteral("The MP3 encoder lame was found neither beside the program nor on "
                                               "the PATH. Install it (package lame) and record again. "
                                               "No book was recorded.")));
        return ExitSomeFailed;
    }
    options.job.dictionary = options.dictionary;
    options.job.russian = russianMessages();

    QStringList failed;
    QStringList partial;
    {
        // The block destroys lines before the closing summary is printed.
        ProgressLines lines(int(options.books.size()));
        // A worker is given one book, so it records in its own process and starts no workers.
        if (options.jobs > 1 && options.books.size() > 1) {
            recordInWorkers(options, lines, &failed, &partial);
        } else {
            // No action is needed on a signal, as the recording itself keeps asking stopping().
            const StopSignals watch([] {});
            recordHere(options, engine, lines, &failed, &partial);
        }
    }
    // The shell's convention for a run ended by a signal: SIGINT, 2, gives 130.
    if (stopping())
        return 128 + StopSignals::received();
    if (failed.isEmpty() && partial.isEmpty())
        return ExitRecorded;
    // The parent names the books in its own summary, so a worker answers by status alone.
    if (options.worker)
        return failed.isEmpty() ? ExitWorkerInPart : ExitSomeFailed;
    const auto names = [](const QStringList &books) {
        QStringList shown;
        for (const QString &book : books)
            shown << QDir::toNativeSeparators(book);
        return shown.join(QStringLiteral(", "));
    };
    if (!partial.isEmpty())
        print(stderr, localized(QStringLiteral("Записаны не полностью: %1"), QStringLiteral("Recorded in part: %1"))
                          .arg(names(partial)));
    if (!failed.isEmpty())
        print(stderr, localized(QStringLiteral("Не записаны: %1"), QStringLiteral("Not recorded: %1")).arg(names(failed)));
    return ExitSomeFailed;
}

} // namespace recorder
