// A book spoken on several threads: every part gets, sample for sample, the
// speech and the sentence ends the voice alone gives it; a voice that fails
// on a worker is reported, with the speech before it kept; Stop cuts the
// workers off; and a book recorded twice gives the same bytes.

#include "base/AppError.h"
#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartCutter.h"
#include "recorder/PartNaming.h"
#include "recorder/SentenceCapture.h"
#include "recorder/StretchEncoder.h"
#include "speech/SpVoice.h"
#include "speech/WavFileStream.h"
#include "support/Engines.h"
#include "support/MemoryVoiceDictionary.h"
#include "support/RecorderProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>

using namespace recorder;

namespace {

// A part's speech and sentence ends, as its encoder would get them.
class Collect : public PcmSink
{
public:
    bool writePcm(const char *data, qint64 size, QString *) override
    {
        std::lock_guard lock(m_mutex);
        pcm.append(data, size);
        if (onWrite)
            onWrite();
        return true;
    }
    void closePcm() override {}
    void markSentenceEnd() override
    {
        std::lock_guard lock(m_mutex);
        marks << pcm.size();
    }

    QByteArray pcm;
    QList<qint64> marks;
    std::function<void()> onWrite; // on the writing thread

private:
    std::mutex m_mutex;
};

// A real engine that says whether it may speak on several threads
// (espeak-ng's own lock makes that safe for it), fails on a sentence with
// a marked word, and counts the sentences it was given.
class Engine : public SpeechEngine
{
public:
    Engine(std::shared_ptr<SpeechEngine> inner, bool concurrent) : m_inner(std::move(inner)), m_concurrent(concurrent) {}

    using SpeechEngine::synthesize;
    QString name() const override { return m_inner->name(); }
    EngineCapabilities capabilities() const override
    {
        EngineCapabilities c = m_inner->capabilities();
        c.concurrent = m_concurrent;
        return c;
    }
    bool listVoices(QList<VoiceToken> *voices, QString *error) override
    {
        if (!m_inner->listVoices(voices, error))
            return false;
        for (VoiceToken &voice : *voices)
            voice.capabilities.concurrent = m_concurrent;
        return true;
    }
    bool start(QString *error) override { return m_inner->start(error); }
    bool synthesize(const QString &text, const VoiceToken &voice, int rate, const PcmSink &sink,
                    const EventSink &events, QString *error) override
    {
        ++spoken;
        if (!failOn.isEmpty() && text.contains(failOn, Qt::CaseInsensitive)) {
            *error = QStringLiteral("синтезатор упал");
            return false;
        }
        ++busy;
        const bool ok = m_inner->synthesize(text, voice, rate, sink, events, error);
        --busy;
        return ok;
    }

    QString failOn;
    std::atomic<int> spoken{0};
    std::atomic<int> busy{0};

private:
    std::shared_ptr<SpeechEngine> m_inner;
    bool m_concurrent;
};

struct Parts
{
    QList<QByteArray> pcm;
    QList<QList<qint64>> marks;
    bool finished = false;
};

// A book of varied sentences: numbers, dialogue, a heading, short and long
// sentences, a line without a full stop.
QString book(int paragraphs)
{
    QString text;
    for (int i = 1; i <= paragraphs; ++i)
        text += QStringLiteral("Глава %1\n"
                               "В %2 году, 12 марта, он вышел из дома. — Куда ты? — спросила она. Он не ответил!\n"
                               "Дорога шла лесом, и снег, выпавший ночью, лежал ровно и тихо, как будто никто "
                               "никогда не ходил здесь; только вороны кричали над рекой\n"
                               "Да. Нет? Может быть…\n")
                    .arg(i)
                    .arg(1800 + 7 * i);
    return text;
}

class Capture
{
public:
    Capture(const std::shared_ptr<Engine> &engine, const QString &text, int workers)
        : m_engine(engine), m_dictionary(std::make_shared<MemoryVoiceDictionary>())
    {
        m_token = engines::russianVoice(*engine);
        m_voice = make();
        capture = std::make_unique<SentenceCapture>(*m_voice, text);
        if (workers > 0)
            capture->setWorkerVoices([this] { return make(); }, workers);
    }
    ~Capture() { capture.reset(); }

    int sampleRate() const { return m_voice->sampleRate(); }

    // The book in parts of partSeconds, as a recording captures them.
    Parts speak(qint64 partSeconds, const std::function<void(Collect &)> &watch = {})
    {
        Parts parts;
        PartCutter cutter(partSeconds * sampleRate(), sampleRate(), {}, false, u"Сказка"_qs);
        capture->setCutter(&cutter);
        for (bool more = true; more;) {
            auto sink = std::make_shared<Collect>();
            if (watch)
                watch(*sink);
            WavFileStream stream;
            stream.Open(sink, sampleRate());
            cutter.startPart();
            more = capture->capture(stream, 0);
            stream.Close();
            cutter.endPart(stream.dataBytes() / 2);
            parts.pcm << sink->pcm;
            parts.marks << sink->marks;
        }
        parts.finished = capture->finished();
        return parts;
    }

    std::unique_ptr<SentenceCapture> capture;

private:
    std::unique_ptr<SpVoice> make()
    {
        auto voice = std::make_unique<SpVoice>(m_engine, nullptr, m_dictionary);
        voice->setVoice(m_token);
        return voice;
    }

    std::shared_ptr<Engine> m_engine;
    std::shared_ptr<MemoryVoiceDictionary> m_dictionary;
    VoiceToken m_token;
    std::unique_ptr<SpVoice> m_voice;
};

// This build's engine, or a skip where RHVoice was built without.
std::shared_ptr<SpeechEngine> realEngine(const QString &name)
{
    QString why;
    std::shared_ptr<SpeechEngine> engine = engines::make(name, &why);
    if (!engine && engines::rhvoiceExpected())
        qFatal("%s", qPrintable(why));
    return engine;
}

} // namespace

class TestParallelCapture : public QObject
{
    Q_OBJECT
private slots:
    void engines_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("espeak-ng") << u"espeak"_qs;
        QTest::newRow("RHVoice") << u"rhvoice"_qs;
    }

    // The same parts, cut at the same sentences, with the same samples and
    // sentence ends, whether RHVoice speaks alone or on two threads: a
    // sentence's speech does not depend on what was said before it.
    void workersGiveTheVoiceAlonesSamples()
    {
        const std::shared_ptr<SpeechEngine> real = realEngine(u"rhvoice"_qs);
        if (!real)
            QSKIP("this build has no RHVoice");
        const QString text = book(8);
        auto alone = std::make_shared<Engine>(real, false);
        auto offered = std::make_shared<Engine>(real, real->capabilities().concurrent);
        const Parts expected = Capture(alone, text, 0).speak(12);
        Capture spread(offered, text, 2);
        QCOMPARE(spread.capture->speakingThreads(), 2);
        const Parts made = spread.speak(12);
        QVERIFY2(expected.pcm.size() >= 3, qPrintable(QString::number(expected.pcm.size())));
        QVERIFY(expected.finished && made.finished);
        QCOMPARE(made.pcm.size(), expected.pcm.size());
        for (qsizetype i = 0; i < expected.pcm.size(); ++i) {
            QCOMPARE(made.marks[i], expected.marks[i]);
            QVERIFY2(made.pcm[i] == expected.pcm[i], qPrintable(u"part %1 differs"_qs.arg(i + 1)));
        }
        QCOMPARE(offered->spoken.load(), alone->spoken.load());
    }

    // espeak-ng's speech of a sentence depends on what it said before it
    // (the same sentence comes out a few samples longer or shorter): it
    // stays on one thread, however many workers are offered, and a book
    // recorded twice is the same (recordingTwiceGivesTheSameBytes).
    void espeakSpeaksOnOneThread()
    {
        auto engine = std::make_shared<Engine>(realEngine(u"espeak"_qs), false);
        Capture capture(engine, book(1), 2);
        QCOMPARE(capture.capture->speakingThreads(), 1);
    }

    // A worker whose voice fails: the capture says why, and the speech of
    // the sentences before the failed batch is in the part.
    void workerFailureIsReported()
    {
        auto engine = std::make_shared<Engine>(realEngine(u"espeak"_qs), true);
        engine->failOn = QStringLiteral("ломанное");
        Capture capture(engine, book(6) + u"Сломанное слово.\n"_qs + book(2), 2);
        QString message;
        QByteArray spoken;
        try {
            capture.speak(0, [&](Collect &sink) { sink.onWrite = [&] { spoken = sink.pcm; }; });
        } catch (const AppError &error) {
            message = error.message();
        }
        QVERIFY2(message.contains(u"синтезатор упал"_qs), qPrintable(message));
        QVERIFY(!capture.capture->finished());
        QVERIFY(!spoken.isEmpty());
    }

    // Stop while the workers speak: the capture returns with the part cut
    // off, no worker goes on speaking, and nothing of the rest of the book
    // was spoken.
    void stopCutsTheWorkersOff_data() { engines_data(); }
    void stopCutsTheWorkersOff()
    {
        QFETCH(QString, engine);
        const std::shared_ptr<SpeechEngine> real = realEngine(engine);
        if (!real)
            QSKIP("this build has no RHVoice");
        auto spread = std::make_shared<Engine>(real, true);
        const QString text = book(60);
        Parts parts;
        {
            Capture capture(spread, text, 2);
            QObject context;
            parts = capture.speak(0, [&](Collect &sink) {
                sink.onWrite = [&] {
                    QMetaObject::invokeMethod(&context, [&] { capture.capture->stopNow(); }, Qt::QueuedConnection);
                };
            });
            QVERIFY(!parts.finished);
        }
        QCOMPARE(spread->busy.load(), 0);
        QCOMPARE(parts.pcm.size(), 1);
        QVERIFY(!parts.pcm[0].isEmpty());
        // Four sentences a paragraph; a few batches ahead at most.
        QVERIFY2(spread->spoken < 4 * 60 / 2, qPrintable(QString::number(spread->spoken)));
    }

    // The same book recorded twice by the command line, in two runs of
    // the program, gives the same bytes: its stretches are cut at the same
    // sentence ends, whichever encoder was free.
    void recordingTwiceGivesTheSameBytes_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("voice");
        QTest::addColumn<int>("paragraphs");
        QTest::newRow("espeak-ng") << u"espeak"_qs << u"Russian"_qs << 12;
        QTest::newRow("RHVoice") << u"rhvoice"_qs << u"Aleksandr"_qs << 6;
    }
    void recordingTwiceGivesTheSameBytes()
    {
        QFETCH(QString, engine);
        QFETCH(QString, voice);
        QFETCH(int, paragraphs);
        if (!realEngine(engine))
            QSKIP("this build has no RHVoice");
        QString program;
        VILMERU_FIND_RECORDER(program);
        QTemporaryDir dir;
        const QString bookFile = dir.filePath(u"Сказка.txt"_qs);
        QFile file(bookFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(book(paragraphs).toUtf8());
        file.close();
        QFile none(dir.filePath(u"none.txt"_qs)); // no exceptions: the voice's own speech
        QVERIFY(none.open(QIODevice::WriteOnly));
        none.close();
        QList<QList<QByteArray>> made;
        for (int round = 0; round < 2; ++round) {
            const QString out = dir.filePath(u"round%1"_qs.arg(round));
            QVERIFY(QDir().mkpath(out));
            QProcess process;
            process.start(program, {u"-v"_qs, voice, u"--dictionary"_qs, dir.filePath(u"none.txt"_qs), u"-o"_qs, out,
                                    bookFile});
            QVERIFY(process.waitForFinished(300000));
            QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
            QList<QByteArray> files;
            for (const QString &name : QDir(out).entryList({u"*.mp3"_qs}, QDir::Files, QDir::Name)) {
                QFile f(QDir(out).filePath(name));
                QVERIFY(f.open(QIODevice::ReadOnly));
                files << f.readAll();
            }
            made << files;
        }
        QVERIFY(!made[0].isEmpty());
        QCOMPARE(made[1].size(), made[0].size());
        for (qsizetype i = 0; i < made[0].size(); ++i)
            QVERIFY2(made[1][i] == made[0][i], qPrintable(u"file %1 differs"_qs.arg(i + 1)));
    }
};

QTEST_GUILESS_MAIN(TestParallelCapture)
#include "tst_parallel_capture.moc"
