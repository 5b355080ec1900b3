// Opening a large cp1251 book: reading, decoding, filling a QPlainTextEdit
// and measuring it, against QPlainTextEdit::setPlainText of the same text
// alone, in one run. The open goes the window's way: suspended redrawing,
// statistics from the document's counts.
//
//   bench_open_book [BOOK.txt] [--repeat N]
//
// Without a book, a 10 MB cp1251 one is made from the corpus's Anna
// Karenina. Prints both times, their ratio, and the memory the open took
// (peak resident growth) against the file's size.

#include "support/Corpus.h"
#include "text/BookFile.h"
#include "text/Cp1251.h"
#include "text/TextStatistics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

namespace {

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Resets the peak so that the next reading covers only what follows.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString makeBook(const QString &dir)
{
    QFile in(QDir(corpus::root()).filePath(u"books/tolstoy_anna_karenina.utf8.txt"_qs));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = cp1251::encode(QString::fromUtf8(in.readAll()).replace(u"\n"_qs, u"\r\n"_qs));
    QByteArray book;
    while (book.size() < 10 * 1000 * 1000)
        book += text;
    const QString path = dir + u"/book.cp1251.txt"_qs;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(book) != book.size())
        return {};
    return path;
}

// What the Open command does, redrawing suspended as the window does.
qint64 openBook(const QString &path, qint64 *characters)
{
    QPlainTextEdit edit;
    edit.show();
    QElapsedTimer timer;
    timer.start();
    edit.setUpdatesEnabled(false);
    qint64 loaded = 0;
    {
        const QString text = bookfile::load(path);
        loaded = timer.elapsed();
        edit.setPlainText(text);
    }
    const qint64 filled = timer.elapsed();
    // Measured as the window does it, from the document's own counts.
    const QTextDocument *document = edit.document();
    *characters = document->characterCount() - 1 + document->blockCount() - 1;
    if (qEnvironmentVariableIsSet("BENCH_STEPS"))
        std::printf("  load+decode %lld ms, fill %lld ms, measure %lld ms\n", loaded,
                    filled - loaded, timer.elapsed() - filled);
    const QString captions = textstats::charactersCaption(*characters)
        + textstats::minutesCaption(textstats::listeningMinutes(*characters));
    edit.setUpdatesEnabled(true);
    QApplication::processEvents();
    const qint64 ms = timer.elapsed();
    Q_UNUSED(captions);
    return ms;
}

qint64 setPlainTextOnly(const QString &text)
{
    QPlainTextEdit edit;
    edit.show();
    QElapsedTimer timer;
    timer.start();
    edit.setUpdatesEnabled(false);
    edit.setPlainText(text);
    edit.setUpdatesEnabled(true);
    QApplication::processEvents();
    return timer.elapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 5;
    if (const qsizetype i = args.indexOf(u"--repeat"_qs); i >= 0 && i + 1 < args.size()) {
        repeat = qMax(1, args.at(i + 1).toInt());
        args.remove(i, 2);
    }
    QTemporaryDir dir;
    const QString path = args.isEmpty() ? makeBook(dir.path()) : args.first();
    if (path.isEmpty()) {
        std::fprintf(stderr, "no book to open (corpus missing?)\n");
        return 1;
    }
    const qint64 fileSize = QFileInfo(path).size();

    // Memory first, in a process that has not yet held the text, but whose
    // widgets, fonts and styles are up, as the program's window would be.
    {
        QPlainTextEdit warmUp(u"тёплый старт"_qs);
        warmUp.show();
        QApplication::processEvents();
    }
    qint64 characters = 0;
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    openBook(path, &characters);
    const qint64 peakKb = statusKb("VmHWM:") - before;

    const QString text = bookfile::load(path);
    qint64 bestOpen = -1;
    qint64 bestSet = -1;
    for (int run = 0; run < repeat; ++run) {
        const qint64 set = setPlainTextOnly(text);
        const qint64 open = openBook(path, &characters);
        bestSet = bestSet < 0 ? set : qMin(bestSet, set);
        bestOpen = bestOpen < 0 ? open : qMin(bestOpen, open);
    }
    std::printf("book: %lld bytes, %lld characters\n", fileSize, characters);
    std::printf("open (read, decode, fill, measure): %lld ms\n", bestOpen);
    std::printf("setPlainText alone:                 %lld ms\n", bestSet);
    std::printf("ratio open/setPlainText: %.2f (limit 1.5)\n", double(bestOpen) / double(qMax<qint64>(bestSet, 1)));
    std::printf("peak memory of the open: %lld KB = %.1f x file size (limit 10)\n", peakKb,
                double(peakKb) * 1024.0 / double(fileSize));
    return 0;
}
