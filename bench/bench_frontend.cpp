// The speech front end's cost and reach: every sentence of each corpus book
// through it (time, and the words it changed by kind), beside espeak-ng's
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
    std::printf("%-40s %10s %9s %9s %12s %12s %8s %8s %8s %8s %8s %8s\n", "book", "sentences", "headings", "cut s",
                "front end s", "espeak s", "share", "roman", "numbers", "abbrev", "ё", "latin");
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
        for (const QString &s : sentences) {
            const QString said = frontend::spoken(s, yo, &changes);
            const QString marked = latinpassages::marked(said, languages);
            if (marked.size() != said.size())
                passages += marked.count(QChar(voicemarks::kLanguageOpen));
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
        std::printf("%-40s %10lld %9lld %9.3f %12.3f %12.1f %7.2f%% %8lld %8lld %8lld %8lld %8lld\n", qPrintable(name),
                    qint64(sentences.size()), qint64(headings.size()), cutSeconds, frontSeconds, espeakSeconds,
                    100.0 * frontSeconds / espeakSeconds,
                    changes.roman, changes.numbers, changes.abbreviations, changes.yo, passages);
    }
    std::printf("load average %s\n", qPrintable(benchtext::loadAverage()));
    return 0;
}
