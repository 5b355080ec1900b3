// Speech figures: a Russian text spoken sentence by sentence against the same
// text in one call (audio length ratio), and the live latency from Speak to
// the first samples handed to the sound device (median of repeated runs;
// needs a sound server, e.g. a PulseAudio null sink).

#include "BenchText.h"

#include "reader/Sentences.h"
#include "speech/AudioDeviceOutput.h"
#include "speech/EspeakEngine.h"
#include "support/FakeSpeech.h"
#include "speech/SpVoice.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

// value(0) gives a default VoiceToken for an empty list, where first() would need at least one
// element.
VoiceToken firstVoice(SpeechEngine &engine)
{
    QList<VoiceToken> voices;
    QString error;
    engine.listVoices(&voices, &error);
    return voices.value(0);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto engine = std::make_shared<EspeakEngine>();
    const VoiceToken voice = firstVoice(*engine);
    const QString text = benchtext::russian(20000);

    // Declared outside the block because the voice only gets a pointer to it, and the samples are
    // read after that voice is gone.
    MemoryAudioOutput whole;
    {
        SpVoice v(engine, &whole);
        v.setVoice(voice);
        v.Speak(text, SVSFlagsAsync);
        // Speak returns early with the async flag, so without this wait the voice would reach the
        // end of its block while still speaking.
        v.WaitUntilDone(-1);
    }
    MemoryAudioOutput pieces;
    const QStringList parts = benchtext::cutSentences(text);
    {
        SpVoice v(engine, &pieces);
        v.setVoice(voice);
        for (const QString &p : parts) {
            if (p.isEmpty())
                continue;
            v.Speak(p, SVSFlagsAsync);
            // Waits in slices of 200 ms until the sentence is done, so the next one never queues
            // behind it and each is synthesized on its own.
            while (!v.WaitUntilDone(200)) {}
        }
    }
    // Two bytes per 16-bit sample at 22050 samples a second: 441000 bytes are 10.0 s. Both lengths
    // use the same divisor, so the percentage below does not depend on the rate.
    const double a = whole.pcm().size() / 2.0 / 22050.0;
    const double b = pieces.pcm().size() / 2.0 / 22050.0;
    std::printf("one call: %.1f s of audio; %lld sentences one by one: %.1f s; difference %.1f%% (limit 5%%)\n",
                a, static_cast<long long>(parts.size()), b, 100.0 * (b - a) / a);

    // Leaves with success, since the length comparison above needs no sound device and has already
    // been printed.
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        std::printf("latency: no sound device, skipped\n");
        return 0;
    }
    AudioDeviceOutput device;
    // Nanoseconds on clock, or -1 while no samples have reached the device. Atomic, so the hook
    // may store it from another thread while main waits.
    std::atomic<qint64> firstAt{-1};
    QElapsedTimer clock;
    clock.start();
    device.setFirstSamplesHook([&] { firstAt = clock.nsecsElapsed(); });
    SpVoice v(engine, &device);
    v.setVoice(voice);
    std::vector<double> latencies;
    // An odd number of runs: with all 21 measured, index 21 / 2 = 10 is the exact middle after
    // sorting.
    for (int i = 0; i < 21; ++i) {
        // Cleared before the start is taken, or the previous sentence's stamp could pass for this
        // one's.
        firstAt = -1;
        const qint64 spokeAt = clock.nsecsElapsed();
        v.Speak(parts.value(i % parts.size(), QStringLiteral("Проверка.")), SVSFlagsAsync);
        v.WaitUntilDone(-1);
        // A run that handed nothing to the device is left out; counting its -1 would give a
        // negative latency.
        if (firstAt >= 0)
            latencies.push_back((firstAt - spokeAt) / 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        std::printf("live latency Speak -> first samples to the device: median %.1f ms, max %.1f ms over %zu (limit 50 ms)\n",
                    latencies[latencies.size() / 2], latencies.back(), latencies.size());
    return 0;
}
