// The speech front end's cost and reach: every sentence of each corpus book
// through it (time, the words it changed by kind, the Latin passages it
// hands to a voice of their language and their own time), beside espeak-ng's
// synthesis of the same text's first sentences, as a share of it; and the
// sentence cut itself, with the headings the chapter finder gives each book.

#include "BenchText.h"

#include "speech/EspeakEngine.h"
#include "speech/LatinPassages.h"
#include "speech/SpeechFrontEnd.h"
#include "speech/VoiceMarks.h"
#include "speech/YoWords.h"
#include "support/Corpus.h"
#include "text/BookFile.h"
#include "text/TextHeadings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const YoWords &yo = YoWords::installed();
    std::printf("load average %s; the ё list has %lld words\n", qPrintable(benchtext::loadAverage()), qint64(yo.size()));
    const QDir books(corpus::root() + QStringLiteral("/books"));
    const QStringList names = books.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::printf("no corpus books here\n");
        return 0;
    }
    EspeakEngine espeak;
    QList<VoiceToken> voices;
    QString error;
    espeak.listVoices(&voices, &error);
    const VoiceToken voice = *firstRussianVoice(voices);
    const QStringList languages{u"en"_qs, u"fr"_qs, u"de"_qs};
    // --passages lists every Latin passage found, with its language.
    const bool listPassages = app.arguments().contains(u"--passages"_qs);
    std::printf("%-40s %10s %9s %9s %12s %12s %8s %8s %8s %8s %8s %8s %8s\n", "book", "sentences", "headings", "cut s",
                "front end s", "espeak s", "share", "roman", "numbers", "abbrev", "ё", "latin", "latin s");
    for (const QString &name : names) {
        // As the reader walks it: CR LF line breaks, the chapter finder's headings.
        const QString plain = bookfile::load(books.filePath(name));
        const QList<ContentsEntry> headings = textheadings::find(plain);
        QString text = plain;
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QElapsedTimer cut;
        cut.start();
        const QStringList sentences = benchtext::cutSentences(text, headings);
        const double cutSeconds = cut.nsecsElapsed() / 1e9;
        frontend::Changes changes;
        QElapsedTimer t;
        t.start();
        qint64 characters = 0;
        qint64 passages = 0;
        qint64 latinNs = 0;
        QList<std::pair<QString, QString>> withPassages; // as printed and marked
        QElapsedTimer latin;
        for (const QString &s : sentences) {
            const QString said = frontend::spoken(s, yo, &changes);
            latin.start();
            const QString marked = latinpassages::marked(said, languages);
            latinNs += latin.nsecsElapsed();
            if (marked.size() != said.size()) {
                passages += marked.count(QChar(voicemarks::kLanguageOpen));
                if (withPassages.size() < 200)
                    withPassages.append({said, marked});
                if (listPassages)
                    for (const latinpassages::Passage &p : latinpassages::find(said))
                        std::printf("  %s: %s\n", qPrintable(p.language), qPrintable(said.sliced(p.from, p.to - p.from)));
            }
            characters += marked.size();
        }
        const double frontSeconds = t.nsecsElapsed() / 1e9;
        // espeak-ng on the first 30,000 characters' sentences, scaled to the book.
        qint64 sampled = 0;
        t.restart();
        for (const QString &s : sentences) {
            if (sampled > 30000)
                break;
            sampled += s.size();
            espeak.synthesize(s, voice, 0, [](const qint16 *, qsizetype) { return true; }, &error);
        }
        const double espeakSeconds = t.nsecsElapsed() / 1e9 * double(characters) / double(qMax<qint64>(1, sampled));
        std::printf("%-40s %10lld %9lld %9.3f %12.3f %12.1f %7.2f%% %8lld %8lld %8lld %8lld %8lld %8.3f\n", qPrintable(name),
                    qint64(sentences.size()), qint64(headings.size()), cutSeconds, frontSeconds, espeakSeconds,
                    100.0 * frontSeconds / espeakSeconds,
                    changes.roman, changes.numbers, changes.abbreviations, changes.yo, passages, latinNs / 1e9);
        // What the change of voices costs espeak-ng: sentences with passages
        // said with them handed over, and by the Russian voice alone.
        if (!withPassages.isEmpty()) {
            const auto time = [&](bool handed) {
                QElapsedTimer timer;
                timer.start();
                for (const auto &[plain, marked] : std::as_const(withPassages))
                    espeak.synthesize(handed ? marked : plain, voice, 0, [](const qint16 *, qsizetype) { return true; }, &error);
                return timer.nsecsElapsed() / 1e9;
            };
            const double alone = time(false);
            const double handed = time(true);
            std::printf("  %lld sentences with passages: %.2f s by the Russian voice, %.2f s with their own voices\n",
                        qint64(withPassages.size()), alone, handed);
        }
    }
    std::printf("load average %s\n", qPrintable(benchtext::loadAverage()));
    return 0;
}
