// The voice's exception dictionary: how long a 200,000-line exc_rus.txt takes
// to load, and what it costs speech. A book is spoken sentence by sentence
// by two voices on one engine, one reading the large dictionary and one with
// an empty one, in alternating chunks so that both see the same machine.
//
//   bench_voicedict [characters of the book, default 614400 (600 KB cp1251)]

#include "BenchText.h"

#include "dictionary/DictionaryFile.h"
#include "reader/Sentences.h"
#include "speech/EspeakEngine.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/Cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Accepts all samples at once and drops them, so the timed Speak calls hold no playback or waiting
// for a device.
class NullOutput : public AudioOutput
{
public:
    bool begin(int, QString *) override { return true; }
    bool write(const qint16 *, qsizetype) override { return true; }
    void end(const std::atomic<bool> &) override {}
};

// 200,000 lines: made-up words and phrases, and a few words of the book
// itself so that replacing is measured too (spelled as they are, so that the
// engine's work stays the same).
QList<QByteArray> dictionaryLines(const QString &book)
{
    // The fixed seed gives the same made-up words on every run, which keeps the figures of
    // separate runs comparable.
    QRandomGenerator random(1);
    const QString letters = QStringLiteral("абвгдежзийклмнопрстуфхцчшщыэюя");
    const auto word = [&] {
        QString w;
        // bounded(9) yields 0 to 8, so words have 4 to 12 letters.
        const int n = 4 + int(random.bounded(9));
        for (int i = 0; i < n; ++i)
            w += letters[int(random.bounded(letters.size()))];
        return w;
    };
    QList<QByteArray> lines;
    QSet<QString> taken;
    for (const QStringView w : QStringView(book.left(20000)).tokenize(u' ', Qt::SkipEmptyParts)) {
        const QString s = w.toString();
        // Takes whole words of six letters or more, each once whatever its case. Punctuation stays
        // attached after splitting at spaces, so "сказал," fails the letter test while "сказал"
        // passes.
        if (s.size() >= 6 && cp1251::canEncode(s) && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); })
            && !taken.contains(s.toLower())) {
            taken.insert(s.toLower());
            lines << cp1251::encode(s.toLower() + u" :\t<"_qs + s.toLower() + u"> /i"_qs);
            if (taken.size() == 20)
                break;
        }
    }
    // Tops the list up to 200,000, the book's own words included. About one entry in ten is a
    // phrase of two words, so phrase matching is loaded as well.
    while (lines.size() < 200000) {
        const QString exception = random.bounded(10) == 0 ? word() + u' ' + word() : word();
        lines << cp1251::encode(exception + u" :\t<"_qs + exception + u"> /i"_qs);
    }
    return lines;
}

// The time this thread ran, whatever else the machine does meanwhile.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// The first field of /proc/loadavg, the average over the last minute, or -1 if the file can't be
// opened. Printed beside the times to show how busy the machine was.
double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype characters = argc > 1 ? QByteArray(argv[1]).toLongLong() : 614400;
    QTemporaryDir home;
    // Must be set before ExceptionFile is asked for its paths, so that data paths following
    // XDG_DATA_HOME lead into the temporary folder and the user's own dictionary is not
    // overwritten.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QDir().mkpath(ExceptionFile::dataFolder());

    const QString book = benchtext::russian(characters);
    const QList<QByteArray> lines = dictionaryLines(book);
    dictionary::writeDictionaryFile(ExceptionFile::standardPath(), lines);

    std::vector<double> loads;
    std::vector<double> cpu;
    for (int i = 0; i < 5; ++i) {
        // A new object each round, so that no round can be handed the table an earlier one has
        // already loaded.
        auto file = std::make_shared<ExceptionFile>();
        QElapsedTimer t;
        const double cpu0 = threadCpuSeconds();
        t.start();
        const auto table = file->current();
        loads.push_back(t.nsecsElapsed() / 1e9);
        cpu.push_back(threadCpuSeconds() - cpu0);
        // A table that lost lines would load faster and flatter the result, so a different count
        // is reported; the run still goes on.
        if (table->size() != lines.size())
            std::fprintf(stderr, "only %lld of %lld lines read\n", qlonglong(table->size()), qlonglong(lines.size()));
    }
    // Each list is sorted by itself, so index 2 of the five is its median, and the two medians may
    // come from different rounds.
    std::sort(loads.begin(), loads.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("load of %lld lines (%lld bytes): median %.3f s (min %.3f, max %.3f), "
                "CPU time median %.3f s, loadavg %.2f\n",
                qlonglong(lines.size()), qlonglong(QFileInfo(ExceptionFile::standardPath()).size()), loads[2],
                loads.front(), loads.back(), cpu[2], loadAverage());

    auto large = std::make_shared<ExceptionFile>();
    // The folder "none" is never created under home, so this voice has no file to read and its
    // dictionary stays empty.
    auto empty = std::make_shared<ExceptionFile>(home.filePath(QStringLiteral("none/exc_rus.txt")));
    // Loads the table now, so that its loading time is not charged to the lookups or the speech
    // timed below.
    large->current();

    const QStringList sentences = benchtext::cutSentences(book);
    QList<VoiceToken> voices;
    QString error;
    auto engine = std::make_shared<EspeakEngine>();
    if (!engine->listVoices(&voices, &error) || voices.isEmpty()) {
        std::fprintf(stderr, "no voice: %s\n", qPrintable(error));
        return 1;
    }
    // Declared before both voices, which keep using it through the pointer, so it is destroyed
    // after them.
    NullOutput sink;
    SpVoice withLarge(engine, &sink, large);
    SpVoice withEmpty(engine, &sink, empty);
    withLarge.setVoice(voices.first());
    withEmpty.setVoice(voices.first());

    // The dictionary's own work, without synthesis.
    QElapsedTimer t;
    t.start();
    qsizetype replaced = 0;
    // Compares buffers, not text: the book's words are replaced by their own spelling, so equal
    // text would not show a change. It counts on pronounce returning the same shared string when
    // no entry applies.
    for (const QString &s : sentences)
        replaced += large->pronounce(s, voices.first()).constData() != s.constData();
    const double lookup = t.nsecsElapsed() / 1e9;

    const double loadBefore = loadAverage();
    double timeLarge = 0;
    double timeEmpty = 0;
    const qsizetype chunk = 10;
    // Steps through ten sentences at a time; with 25, the last chunk covers 20 to 24.
    for (qsizetype from = 0, round = 0; from < sentences.size(); from += chunk, ++round) {
        const qsizetype to = std::min(sentences.size(), from + chunk);
        for (int pass = 0; pass < 2; ++pass) {
            // Swaps the order every round: sentences 0 to 9 go to the large dictionary first, 10
            // to 19 to the empty one first. Neither voice always gets the second pass over text
            // the engine has just spoken. Inside this loop the name hides the outer large.
            const bool large = (pass == 0) == (round % 2 == 0);
            SpVoice &voice = large ? withLarge : withEmpty;
            t.restart();
            // SVSFDefault speaks synchronously, so the clock covers the whole speech; with the
            // async flag it would time little more than the queueing.
            for (qsizetype i = from; i < to; ++i)
                voice.Speak(sentences[i], SVSFDefault);
            (large ? timeLarge : timeEmpty) += t.nsecsElapsed() / 1e9;
        }
    }
    std::printf("book of %lld characters, %lld sentences (%lld changed by the dictionary); "
                "dictionary lookups alone %.3f s\n",
                qlonglong(book.size()), qlonglong(sentences.size()), qlonglong(replaced), lookup);
    // The ratio is empty over large: 10.5 s against 10.0 s prints a throughput of 0.952 and a cost
    // of 5.0%.
    std::printf("speech with the 200,000-line dictionary %.1f s, with an empty one %.1f s: "
                "throughput ratio %.3f (cost %.1f%%), loadavg %.2f before, %.2f after\n",
                timeLarge, timeEmpty, timeEmpty / timeLarge, (timeLarge / timeEmpty - 1) * 100, loadBefore,
                loadAverage());
    return 0;
}
