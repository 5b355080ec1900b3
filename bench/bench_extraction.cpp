// Extracts documents with the program's readers and reports the time taken,
// for comparison with outside converters run on the same files.
//
//   bench_extraction [--print] [--repeat N] FILE...
//
// Prints "<file>\t<milliseconds>\t<lines>\t<characters>" per file (the best
// of N runs), or with --print the extracted lines themselves.

#include "text/ExtractDocumentText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool print = args.removeAll(u"--print"_qs) > 0;
    int repeat = 1;
    if (const qsizetype i = args.indexOf(u"--repeat"_qs); i >= 0 && i + 1 < args.size()) {
        repeat = qMax(1, args.at(i + 1).toInt());
        args.remove(i, 2);
    }
    for (const QString &file : args) {
        qint64 best = -1;
        qint64 lines = 0;
        qint64 chars = 0;
        for (int run = 0; run < repeat; ++run) {
            lines = chars = 0;
            QElapsedTimer timer;
            timer.start();
            extraction::Sink sink;
            sink.append = [&](QStringView line) {
                ++lines;
                chars += line.size();
                if (print)
                    std::printf(lines == 1 ? "%s" : "\n%s", line.toUtf8().constData());
            };
            extraction::ExtractDocumentText(file, sink);
            const qint64 ms = timer.elapsed();
            best = best < 0 ? ms : qMin(best, ms);
        }
        if (print && lines > 0)
            std::printf("\n");
        if (!print)
            std::printf("%s\t%lld\t%lld\t%lld\n", qPrintable(file), best, lines, chars);
    }
    return 0;
}
