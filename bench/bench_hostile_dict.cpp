// Dictionaries built to be slow: many phrases that share their first word,
// and one enormous pronunciation. Each is loaded, applied to a sentence that
// holds its words, and the result spoken by espeak-ng (into nothing); its CPU
// seconds are printed beside those of an ordinary dictionary of the same
// size, as a ratio; a fixture five times as large shows whether the cost
// grows in step.
//
//   bench_hostile_dict

#include "speech/ExceptionTable.h"
#include "speech/EspeakEngine.h"
#include "text/Cp1251.h"

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString number(int i)
{
    static const QString digits[] = {u"ноль"_qs, u"один"_qs, u"два"_qs, u"три"_qs, u"четыре"_qs,
                                     u"пять"_qs, u"шесть"_qs, u"семь"_qs, u"восемь"_qs, u"девять"_qs};
    QString out;
    do {
        out.prepend(digits[i % 10]);
        i /= 10;
    } while (i > 0);
    return out;
}

// count phrases "дом <n> <n>" (shared: all start with "дом"), or single
// words "<n>дом" (ordinary), each said as itself with a stress.
QByteArray phrases(int count, bool shared)
{
    QByteArray file;
    for (int i = 0; i < count; ++i) {
        const QString word = shared ? u"дом %1 %1"_qs.arg(number(i)) : u"дом%1"_qs.arg(number(i));
        file += cp1251::encode(word + u" :\t<д+ом> /i\r\n"_qs);
    }
    return file;
}

QByteArray hugePronunciation(int bytes, bool stressed)
{
    QByteArray body(bytes, '\xe0'); // "а"
    if (stressed)
        body[bytes / 2] = '+';
    return "крик :\t<" + body + "> /i\r\n";
}

EspeakEngine g_engine;
VoiceToken g_voice;

double run(const QByteArray &file, const QString &text)
{
    const double start = cpuSeconds();
    const auto table = dictionary::ExceptionTable::fromFile(file);
    const QString spoken = table.apply(text);
    qint64 samples = 0;
    QString error;
    if (!g_engine.synthesize(spoken, g_voice, 0, [&](const qint16 *, qsizetype count) { samples += count; return true; }, &error))
        std::printf("%s\n", qPrintable(error));
    return cpuSeconds() - start;
}

} // namespace

int main()
{
    QList<VoiceToken> voices;
    QString error;
    if (!g_engine.listVoices(&voices, &error) || voices.isEmpty())
        return 1;
    g_voice = voices.first(); // a Russian one: they come first
    QString sentence;
    for (int i = 0; i < 200; ++i)
        sentence += u"Дом %1 %1 и дом%1. "_qs.arg(number(i * 97));
    std::printf("%-44s %9s %9s %6s\n", "fixture", "CPU s", "ordinary", "ratio");
    for (const int count : {40000, 200000}) {
        const double shared = run(phrases(count, true), sentence);
        const double ordinary = run(phrases(count, false), sentence);
        std::printf("%-44s %9.3f %9.3f %6.2f\n",
                    qPrintable(u"%1 phrases sharing a first word"_qs.arg(count)), shared, ordinary, shared / ordinary);
    }
    for (const int bytes : {200 * 1024, 1024 * 1024})
        for (const bool stressed : {false, true}) {
            const double huge = run(hugePronunciation(bytes, stressed), u"Громкий крик."_qs);
            const double ordinary = run(hugePronunciation(10, stressed), u"Громкий крик."_qs);
            std::printf("%-44s %9.3f %9.3f %6.1f\n",
                        qPrintable(u"pronunciation of %1 KB%2"_qs.arg(bytes / 1024).arg(stressed ? u", stressed"_qs : QString())),
                        huge, ordinary, huge / ordinary);
        }
    return 0;
}
