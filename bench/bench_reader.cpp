// The reader's own cost: a whole book through ReadSentences with an engine
// that finishes every sentence at once. Prints the times for 5 and 10 MB and
// their ratio (linear is 2.0).

#include "BenchText.h"

#include "app/TForm1.h"
#include "support/FakeSpeech.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <cstdio>

namespace {

// Answers each dialog at once with an empty string, so a form being measured can't stop to wait
// for a file to be picked.
class NoDialogs : public FileDialogBackend
{
    QString execute(const TFileDialog &, QWidget *, int *) override { return {}; }
};
class NoMessages : public MessageBoxes
{
    void error(QWidget *, const QString &) override {}
    void information(QWidget *, const QString &) override {}
    bool abortOrIgnore(QWidget *, const QString &) override { return true; }
    bool yesNo(QWidget *, const QString &) override { return false; }
};

// Builds a new engine and form for each call, so the count in started() belongs to this text
// alone. Building the form and filling memText happen before the clock starts.
double secondsToRead(const QString &text, int *sentences)
{
    auto engine = std::make_shared<FakeSpeechEngine>();
    // Zero, so the fake speech adds no audio that would grow with the text and blur the reader's
    // share of the time.
    engine->samplesPerCharacter = 0;
    FormServices s{engine, std::make_shared<MemoryAudioOutput>(), std::make_shared<NoDialogs>(),
                   std::make_shared<NoMessages>(), nullptr};
    TForm1 form(s);
    form.show();
    form.memText->setPlainText(text);
    // Runs the events left by show() and setPlainText() now, otherwise they could fall into the
    // measured time.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    form.ReadSentences(0);
    // The clock covers this one call; anything the form leaves for the event loop afterwards is
    // not counted.
    const double seconds = t.nsecsElapsed() / 1e9;
    *sentences = engine->started();
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which chooses its platform plugin when constructed. A
    // platform set by the caller is kept; unset or empty becomes offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // VILMERU_BENCH_KB shrinks or enlarges the unit for quick runs: 100 gives 102400, so the texts
    // are asked for at 512000 and 1024000. Unset or zero means the full 1048576.
    const qsizetype mb = qEnvironmentVariableIntValue("VILMERU_BENCH_KB") ? qEnvironmentVariableIntValue("VILMERU_BENCH_KB") * 1024 : 1024 * 1024;
    int s5 = 0, s10 = 0;
    const double t5 = secondsToRead(benchtext::russian(5 * mb), &s5);
    const double t10 = secondsToRead(benchtext::russian(10 * mb), &s10);
    std::printf("reader 5 MB: %.2f s (%d sentences)\n", t5, s5);
    std::printf("reader 10 MB: %.2f s (%d sentences)\n", t10, s10);
    std::printf("ratio 10 MB / 5 MB: %.2f (limit 2.2)\n", t10 / t5);
    return 0;
}
