// What reading a document's details costs beside extracting its text, side by
// side in one run.
//
//   bench_document_info [--repeat N] FILE...
//
// Prints "<file>\t<details ms>\t<extraction ms>\t<ratio>" per file, each the
// best of N runs (the extraction reads the details too).

#include "text/ReaderLoader.h"
#include "text/ExtractDocumentText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

double bestMs(int repeat, const std::function<void()> &work)
{
    qint64 best = -1;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : qMin(best, ns);
    }
    return best / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 5;
    if (const qsizetype i = args.indexOf(u"--repeat"_qs); i >= 0 && i + 1 < args.size()) {
        repeat = qMax(1, args.at(i + 1).toInt());
        args.remove(i, 2);
    }
    for (const QString &file : args) {
        // Opening a reader reads the document's details.
        const double details = bestMs(repeat, [&] {
            if (const std::unique_ptr<DocumentReader> reader = loadDocumentReader(file))
                reader->open();
        });
        const double text = bestMs(repeat, [&] {
            extraction::Sink sink;
            sink.append = [](QStringView) {};
            extraction::ExtractDocumentText(file, sink);
        });
        std::printf("%s\t%.1f\t%.1f\t%.3f\n", qPrintable(file), details, text,
                    text > 0 ? details / text : 0.0);
    }
    return 0;
}
