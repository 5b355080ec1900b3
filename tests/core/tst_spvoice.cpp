// The voice object over a fake engine: what its waits promise to the code
// that owns the outputs it writes to.
#include "support/FakeSpeech.h"

#include "speech/SpVoice.h"

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts every call that comes after its owner has let it go; a real
// recording's stream is destroyed at that point.
class WatchedOutput : public AudioOutput
{
public:
    std::atomic<bool> released{false};
    std::atomic<int> lateCalls{0};

    bool begin(int, QString *) override { return note(); }
    bool write(const qint16 *, qsizetype) override { return note(); }
    void end(const std::atomic<bool> &) override { note(); }

private:
    bool note()
    {
        if (released)
            ++lateCalls;
        return true;
    }
};

// Holds the engine at the start of an utterance, before it makes any sound,
// as espeak-ng is held while it prepares a long sentence.
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;

    void enterAndWait()
    {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return open; });
    }
    bool waitEntered()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return entered; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

} // namespace

class TestSpVoice : public QObject
{
    Q_OBJECT

private slots:
    // Stop cuts the sentence off while the engine is still busy with it:
    // the voice says it is done only once it has let go of the output, so
    // the recording may close and destroy its stream at once.
    void cutOffSpeechLetsGoOfItsOutputBeforeItIsDone()
    {
        auto engine = std::make_shared<FakeSpeechEngine>();
        Gate gate;
        engine->onStart = [&gate](const QString &) { gate.enterAndWait(); };
        WatchedOutput out;
        SpVoice voice(engine, nullptr);
        voice.setAudioOutputStream(&out);
        voice.Speak(u"Длинное предложение, которое не успеет прозвучать."_qs, SVSFlagsAsync);
        QVERIFY(gate.waitEntered());

        // The engine goes on a moment later, as it would at its next block.
        std::thread engineGoesOn([&gate] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            gate.release();
        });
        QVERIFY(voice.Purge());
        const bool done = voice.WaitUntilDone(5000);
        out.released = true; // the stream is gone from here on
        engineGoesOn.join();
        QVERIFY(done);
        QVERIFY(voice.WaitUntilDone(5000));
        QTest::qWait(50);
        QCOMPARE(out.lateCalls.load(), 0);
        QVERIFY(engine->spoken().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSpVoice)
#include "tst_spvoice.moc"
