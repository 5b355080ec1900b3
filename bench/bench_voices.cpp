// Voice figures, for every engine side by side in one run:
// - the silence between two sentences while a chapter is read: the voice's
//   own pause (the quiet at the end of one sentence and the start of the
//   next) plus the time the sound card ran dry waiting for the next sentence,
//   with the next sentence made ahead (as the reader does) and without;
// - Stop's latency: from Purge to the speech thread having left the engine,
//   in the middle of a long sentence;
// - the rate bar's range: the length of one text at -10, 0 and 10.
// The card is a clock that plays samples at the voice's rate, so the figures
// do not depend on a sound server.

#include "BenchText.h"

#include "reader/SentenceCursor.h"
#include "speech/EngineSet.h"
#include "speech/SpVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A sound card: samples leave at the voice's rate from the moment they
// arrive; end() returns once the utterance has been played.
class ClockOutput : public AudioOutput
{
public:
    bool begin(int sampleRate, QString *) override
    {
        m_rate = sampleRate;
        m_leading = -1;
        m_trailing = 0;
        return true;
    }
    bool write(const qint16 *samples, qsizetype count) override
    {
        const auto now = Clock::now();
        if (m_playedUntil < now) {
            // The card ran dry: the time it waited is silence the listener hears.
            if (m_playing)
                m_dry.push_back(std::chrono::duration<double, std::milli>(now - m_playedUntil).count());
            m_playedUntil = now;
        }
        m_playing = true;
        m_playedUntil += std::chrono::nanoseconds(qint64(count) * 1000000000 / m_rate);
        for (qsizetype i = 0; i < count; ++i) {
            const bool quiet = std::abs(int(samples[i])) <= 300;
            if (m_leading < 0 && !quiet)
                m_leading = m_written;
            m_trailing = quiet ? m_trailing + 1 : 0;
            ++m_written;
        }
        return true;
    }
    void end(const std::atomic<bool> &cancel) override
    {
        while (!cancel && Clock::now() < m_playedUntil)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_pauses.push_back({m_leading < 0 ? 0 : m_leading, m_trailing});
        m_written = 0;
    }
    // Per sentence: quiet samples at its start and end.
    std::vector<std::pair<qint64, qint64>> m_pauses;
    std::vector<double> m_dry; // ms the card waited between sentences
    int m_rate = 22050;

private:
    Clock::time_point m_playedUntil{};
    bool m_playing = false;
    qint64 m_written = 0;
    qint64 m_leading = -1;
    qint64 m_trailing = 0;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

struct Gaps
{
    double ownMedian = 0, ownWorst = 0, dryMedian = 0, dryWorst = 0, silenceMedian = 0, silenceWorst = 0;
};

Gaps readChapter(const std::shared_ptr<SpeechEngine> &engine, const VoiceToken &voice, const QString &chapter,
                 bool ahead)
{
    ClockOutput card;
    SpVoice v(engine, &card);
    v.setVoice(voice);
    // The reader's loop: a sentence, the next one made meanwhile, the wait.
    qint32 end = 0;
    for (;;) {
        const sentences::Step step = sentences::peekNext(chapter, end, qint32(chapter.size()));
        if (step.kind != sentences::Step::Kind::Sentence)
            break;
        v.Speak(step.spoken, SVSFlagsAsync);
        end = step.start + step.length;
        if (ahead) {
            const sentences::Step next = sentences::peekNext(chapter, end, 3000);
            if (next.kind == sentences::Step::Kind::Sentence)
                v.Prepare(next.spoken);
        }
        v.WaitUntilDone(-1);
    }
    Gaps g;
    std::vector<double> own;
    std::vector<double> silence;
    for (size_t i = 1; i < card.m_pauses.size(); ++i) {
        const double ms = (card.m_pauses[i - 1].second + card.m_pauses[i].first) * 1000.0 / card.m_rate;
        own.push_back(ms);
        silence.push_back(ms + (i - 1 < card.m_dry.size() ? card.m_dry[i - 1] : 0));
    }
    g.ownMedian = median(own);
    g.ownWorst = worst(own);
    g.dryMedian = median(card.m_dry);
    g.dryWorst = worst(card.m_dry);
    g.silenceMedian = median(silence);
    g.silenceWorst = worst(silence);
    return g;
}

class CountingOutput : public AudioOutput
{
public:
    bool begin(int, QString *) override { return true; }
    bool write(const qint16 *, qsizetype count) override
    {
        samples += count;
        if (samples > 0)
            started = true;
        return true;
    }
    void end(const std::atomic<bool> &) override {}
    std::atomic<qint64> samples{0};
    std::atomic<bool> started{false};
};

double stopLatency(const std::shared_ptr<SpeechEngine> &engine, const VoiceToken &voice)
{
    QString longSentence;
    for (int i = 0; i < 30; ++i)
        longSentence += QStringLiteral("и это предложение тянется очень долго, ");
    std::vector<double> ms;
    for (int run = 0; run < 15; ++run) {
        CountingOutput out;
        SpVoice v(engine, &out);
        v.setVoice(voice);
        v.Speak(longSentence, SVSFlagsAsync);
        while (!out.started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (run % 5)));
        QElapsedTimer t;
        t.start();
        v.Purge();
        v.WaitUntilDone(-1);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

double seconds(const std::shared_ptr<SpeechEngine> &engine, const VoiceToken &voice, const QString &text, int rate)
{
    qint64 samples = 0;
    QString error;
    engine->synthesize(text, voice, rate, [&](const qint16 *, qsizetype n) { samples += n; return true; }, &error);
    return double(samples) / voice.sampleRate;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto engines = systemEngines();
    // A short chapter: about twenty sentences, played in real time.
    const QString chapter = benchtext::russian(argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1500);
    const QString rateText = QStringLiteral("Все счастливые семьи похожи друг на друга, каждая несчастливая "
                                            "семья несчастлива по-своему.");
    std::printf("load average %s\n", qPrintable(benchtext::loadAverage()));
    std::printf("%-10s %-34s %-34s %-22s %s\n", "engine", "silence between sentences, ms", "same, without making ahead",
                "stop latency, ms", "length at rate -10 / 0 / 10, s");
    std::printf("%-10s %-34s %-34s\n", "", "(own pause | card dry | heard: median/worst)", "(heard: median/worst)");
    for (const auto &engine : engines->engines()) {
        QList<VoiceToken> voices;
        QString error;
        if (!engine->listVoices(&voices, &error) || !firstRussianVoice(voices)) {
            std::printf("%-10s no Russian voice: %s\n", qPrintable(engine->name()), qPrintable(error));
            continue;
        }
        const VoiceToken voice = *firstRussianVoice(voices);
        seconds(engine, voice, QStringLiteral("Начнём."), 0); // loads the voice
        const Gaps ahead = readChapter(engine, voice, chapter, true);
        const Gaps plain = readChapter(engine, voice, chapter, false);
        const double stop = stopLatency(engine, voice);
        const double slow = seconds(engine, voice, rateText, -10);
        const double normal = seconds(engine, voice, rateText, 0);
        const double fast = seconds(engine, voice, rateText, 10);
        std::printf("%-10s %5.0f/%-5.0f|%4.0f/%-4.0f|%5.0f/%-5.0f     %5.0f/%-5.0f dry %4.0f/%-4.0f     %-22.1f %.2f / %.2f / %.2f "
                    "(x%.2f, x%.2f)\n",
                    qPrintable(voice.id), ahead.ownMedian, ahead.ownWorst, ahead.dryMedian, ahead.dryWorst,
                    ahead.silenceMedian, ahead.silenceWorst, plain.silenceMedian, plain.silenceWorst, plain.dryMedian,
                    plain.dryWorst, stop, slow, normal, fast, slow / normal, fast / normal);
    }
    std::printf("load average %s\n", qPrintable(benchtext::loadAverage()));
    return 0;
}
