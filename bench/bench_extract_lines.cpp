// Extract against Open of the same text of many short lines, in the window
// itself (on fakes for speech and dialogs), side by side in one run.
//
//   bench_extract_lines [--lines N] [--repeat N]
//
// Prints the best time of each, their ratio (Extract / Open) and the load
// average.

#include "support/FormFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

namespace {

qint64 timeClick(FormFixture &fx, QPushButton *button, const QString &file)
{
    fx.dialogs->answers.clear();
    fx.dialogs->answers.enqueue(file);
    QElapsedTimer timer;
    timer.start();
    button->click();
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString &name, int fallback) {
        const qsizetype i = args.indexOf(name);
        return i >= 0 && i + 1 < args.size() ? qMax(1, args.at(i + 1).toInt()) : fallback;
    };
    const int lines = option(u"--lines"_qs, 100000);
    const int repeat = option(u"--repeat"_qs, 3);

    QTemporaryDir dir;
    const QString file = dir.filePath(u"lines.txt"_qs);
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "\xD1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(i) + "\r\n";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return 1;
    out.close();

    FormFixture fx;
    TForm1 &form = fx.make();
    form.show();
    qint64 open = -1;
    qint64 extract = -1;
    for (int run = 0; run < repeat; ++run) {
        // Who goes first changes every round.
        for (int side = 0; side < 2; ++side) {
            const bool opening = (run + side) % 2 == 0;
            const qint64 ms = timeClick(fx, opening ? form.Button3 : form.Button2, file);
            if (form.memText->document()->blockCount() != lines + (opening ? 1 : 0)) {
                std::fprintf(stderr, "%s gave %d lines\n", opening ? "open" : "extract",
                             form.memText->document()->blockCount());
                return 1;
            }
            qint64 &best = opening ? open : extract;
            best = best < 0 ? ms : qMin(best, ms);
        }
    }
    QFile load(u"/proc/loadavg"_qs);
    const QByteArray loadavg = load.open(QIODevice::ReadOnly) ? load.readAll().trimmed() : "unknown";
    std::printf("%d short lines: open %lld ms, extract %lld ms, ratio %.2f (load average %s)\n", lines,
                open, extract, double(extract) / double(qMax<qint64>(open, 1)), loadavg.constData());
    return 0;
}
