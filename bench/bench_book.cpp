// The costs of knowing a book as a book, each beside what it adds to, in
// one run (best of --repeat N, default 5):
//   1. finding the chapters against the whole extraction, for Anna
//      Karenina as text and the EPUB 2 and EPUB 3 books of the corpus
//      (goal: at most 5%);
//   2. restoring a place (the book's digest and the places file) against
//      opening a 10 MB book in the window's text view (goal: at most 5%);
//   3. a key's move of the reading position in a 10 MB book while a
//      reading runs (goal: under 50 ms each).
// Prints the figures and the load average beside them.

#include "support/Corpus.h"
#include "support/FormFixture.h"
#include "reader/ReadingPlaces.h"
#include "text/BookContents.h"
#include "text/BookFile.h"
#include "text/EpubContents.h"
#include "text/ExtractDocumentText.h"
#include "text/TextHeadings.h"
#include "text/ZipReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>

namespace {

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("?");
}

double best(int repeat, const std::function<void()> &run)
{
    double bestMs = 1e18;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        bestMs = qMin(bestMs, t.nsecsElapsed() / 1e6);
    }
    return bestMs;
}

QString extracted(const QString &path)
{
    QString text;
    extraction::Sink sink;
    sink.append = [&text](QStringView line) {
        text += line;
        text += QLatin1Char('\n');
    };
    extraction::ExtractDocumentText(path, sink);
    return text;
}

// What finding the chapters adds to an extraction: the heading lines of a
// text, or an EPUB's table read and looked up; the fallback's look at every
// short line is counted for both.
double chapterCost(const QString &path, const QString &text, int repeat)
{
    return best(repeat, [&] {
        if (path.endsWith(u".epub"_qs)) {
            ZipReader zip;
            zip.open(path);
            QByteArray container;
            zip.read(u"META-INF/container.xml"_qs, &container);
            const qsizetype at = container.indexOf("full-path=\"") + 11;
            const QString opfPath = QString::fromUtf8(container.mid(at, container.indexOf('"', at) - at));
            QByteArray opf;
            zip.read(opfPath, &opf);
            epubContents(zip, opf, opfPath);
        } else {
            textheadings::find(text);
        }
        int found = 0;
        for (QStringView line : QStringView(text).tokenize(u'\n'))
            if (line.size() < 128)
                found += textheadings::headingRank(line, true, true) > 0;
        Q_UNUSED(found);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype r = args.indexOf(u"--repeat"_qs);
    const int repeat = r >= 0 && r + 1 < args.size() ? qMax(1, args.at(r + 1).toInt()) : 5;

    std::printf("load average: %s\n", loadAverage().constData());
    std::printf("1. chapters against extraction\n");
    for (const char *file : {"books/tolstoy_anna_karenina.utf8.txt", "documents/epub/ebookreader_mayakovskiy-opf2.epub",
                             "documents/epub/ebookreader_epub3-opf3_childrens_literature.epub"}) {
        const QString path = corpus::path(QString::fromLatin1(file));
        if (path.isEmpty()) {
            std::printf("  %s: not in the corpus\n", file);
            continue;
        }
        const QString text = extracted(path);
        const double whole = best(repeat, [&] { extracted(path); });
        const double chapters = chapterCost(path, text, repeat);
        std::printf("  %-62s extraction %8.1f ms, chapters %6.2f ms, ratio %.2f%%\n", file, whole, chapters,
                    100.0 * chapters / whole);
    }

    // A 10 MB book of the corpus's largest text.
    const QString anna = corpus::path(u"books/tolstoy_anna_karenina.utf8.txt"_qs);
    if (anna.isEmpty())
        return 0;
    QString big;
    {
        const QString one = bookfile::load(anna);
        while (big.size() < 10 * 1000 * 1000)
            big += one;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.txt"_qs);
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(big.toUtf8());
    out.close();

    FormFixture fx;
    fx.make();
    std::printf("2. restoring a place against opening a 10 MB book\n");
    QPlainTextEdit view;
    const double open = best(repeat, [&] {
        view.setUpdatesEnabled(false);
        view.setPlainText(bookfile::load(path));
        view.setUpdatesEnabled(true);
    });
    ReadingPlaces places;
    const QString plain = view.toPlainText();
    const double restore = best(repeat, [&] {
        places.load();
        ReadingPlace place;
        places.find(ReadingPlaces::bookKey(plain), &place);
    });
    std::printf("  open %.1f ms, restore %.2f ms, ratio %.2f%% (load %s)\n", open, restore, 100.0 * restore / open,
                loadAverage().constData());

    std::printf("3. a key's move while reading a 10 MB book\n");
    fx.form->OpenTextFile(path);
    fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 20);
    struct Move { const char *name; std::function<void()> run; };
    const QList<Move> moves{
        {"next sentence", [&] { fx.form->moveBySentence(1); }},
        {"previous sentence", [&] { fx.form->moveBySentence(-1); }},
        {"next paragraph", [&] { fx.form->moveByParagraph(1); }},
        {"previous paragraph", [&] { fx.form->moveByParagraph(-1); }},
        {"next chapter", [&] { fx.form->moveByChapter(1); }},
        {"previous chapter", [&] { fx.form->moveByChapter(-1); }},
    };
    QList<double> worst(moves.size(), 0.0);
    int rounds = 0;
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, [&] {
        for (qsizetype i = 0; i < moves.size(); ++i) {
            QElapsedTimer t;
            t.start();
            moves[i].run();
            worst[i] = qMax(worst[i], t.nsecsElapsed() / 1e6);
        }
        if (++rounds >= 20) {
            keys.stop();
            fx.form->bbtnPauseClick();
        }
    });
    keys.start(30);
    fx.form->bbtnPlay->click();
    for (qsizetype i = 0; i < moves.size(); ++i)
        std::printf("  %-20s worst of %d: %.2f ms\n", moves[i].name, rounds, worst[i]);
    std::printf("load average: %s\n", loadAverage().constData());
    return 0;
}
