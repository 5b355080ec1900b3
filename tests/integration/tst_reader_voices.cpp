// The reader with each real engine: a book read in the window is every
// sentence in the voice's own samples, and Stop and Pause silence a long
// sentence at once on the real sound output.

#include "support/FormFixture.h"

#include "speech/AudioDeviceOutput.h"
#include "speech/EspeakEngine.h"
#include "speech/SpVoice.h"
#include "support/Engines.h"
#include "support/FakeSpeech.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMediaDevices>
#include <QAudioDevice>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>

// A missing engine fails, but for RHVoice in a build made without its sources.
#define ENGINE_OR_SKIP(engine, name)                                                                         \
    QString why;                                                                                             \
    const std::shared_ptr<SpeechEngine> engine = engines::make(name, &why);                                  \
    if (!engine) {                                                                                           \
        QVERIFY2(!engines::rhvoiceExpected(), qPrintable(why));                                              \
        QSKIP(qPrintable(why));                                                                              \
    }

class TestReaderVoices : public QObject
{
    Q_OBJECT

    static void engineRows()
    {
        QTest::addColumn<QString>("engineName");
        QTest::newRow("espeak") << u"espeak"_qs;
        QTest::newRow("rhvoice") << u"rhvoice"_qs;
    }

private slots:
    // Without its voice data the engine explains, in Russian, why it cannot
    // speak. First, while the library has not been started in this process.
    void engineWithoutDataSaysWhyInRussian()
    {
        QTemporaryDir empty;
        qputenv("ESPEAK_DATA_PATH", empty.path().toLocal8Bit());
        EspeakEngine withoutData;
        QString error;
        const bool started = withoutData.start(&error);
        qunsetenv("ESPEAK_DATA_PATH");
        QVERIFY(!started);
        QVERIFY2(error.contains(u"Синтезатор речи espeak-ng не запускается"_qs), qPrintable(error));
    }

    // The loop ends well within half a second of the button, though the
    // sentence has many seconds left. The bound is generous for a loaded
    // machine; a voice left to finish its sentence takes many times longer.
    // The window reads a book with the engine's first Russian voice: the
    // sound is every sentence as the voice says it alone, one after another,
    // at the voice's rate, and the count is the whole book.
    void readsEverySentenceInTheVoicesSamples_data() { engineRows(); }
    void readsEverySentenceInTheVoicesSamples()
    {
        QFETCH(QString, engineName);
        ENGINE_OR_SKIP(engine, engineName);
        const VoiceToken voice = engines::russianVoice(*engine);
        auto sound = std::make_shared<MemoryAudioOutput>();
        FormServices services;
        services.engine = engine;
        services.soundOutput = sound;
        services.dialogs = std::make_shared<FakeFileDialogs>();
        auto messages = std::make_shared<FakeMessageBoxes>();
        services.messages = messages;
        TForm1 form(services);
        QCOMPARE(form.cbVoices->currentText(), voice.description);
        const QString book = u"Жила-была кошка. Она любила молоко!\nИ спала на печи; а летом — в саду."_qs;
        form.memText->setPlainText(book);
        form.bbtnPlay->click();
        QCOMPARE(messages->failures, QStringList());
        QCOMPARE(form.Label8->text(), QString::number(book.size() + 1)); // the line break counts two

        MemoryAudioOutput alone;
        SpVoice separate(engine, &alone);
        separate.setVoice(voice);
        for (const QString &sentence : {u"Жила-была кошка"_qs, u" Она любила молоко!"_qs, u"\r\nИ спала на печи;"_qs,
                                        u" а летом — в саду"_qs})
            separate.Speak(sentence, SVSFDefault);
        QCOMPARE(sound->sampleRate(), voice.sampleRate);
        QCOMPARE(sound->utterances(), 4);
        if (engineName == u"espeak"_qs) // its waveform carries a little state from text to text
            QVERIFY(qAbs(sound->pcm().size() - alone.pcm().size()) < alone.pcm().size() / 100);
        else
            QVERIFY(sound->pcm() == alone.pcm());
    }

    void buttonEndsAReadingAtOnce_data()
    {
        QTest::addColumn<QString>("engineName");
        QTest::addColumn<QString>("buttonName");
        for (const QString engine : {u"espeak"_qs, u"rhvoice"_qs}) {
            QTest::newRow(qPrintable(engine + u" Stop"_qs)) << engine << u"bbtnStop"_qs;
            QTest::newRow(qPrintable(engine + u" Pause"_qs)) << engine << u"bbtnPause"_qs;
        }
    }
    void buttonEndsAReadingAtOnce()
    {
        QFETCH(QString, engineName);
        QFETCH(QString, buttonName);
        ENGINE_OR_SKIP(engine, engineName);
        if (QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("no sound device here (the test script starts a null sink)");
        auto sound = std::make_shared<AudioDeviceOutput>();
        std::atomic<bool> audible{false};
        sound->setFirstSamplesHook([&] { audible = true; });
        FormServices services;
        services.engine = engine;
        services.soundOutput = sound;
        services.dialogs = std::make_shared<FakeFileDialogs>();
        auto messages = std::make_shared<FakeMessageBoxes>();
        services.messages = messages;
        TForm1 form(services);
        QString sentence;
        for (int i = 0; i < 30; ++i)
            sentence += u"и снова слово за словом, строка за строкой, "_qs;
        form.memText->setPlainText(sentence + u"конец."_qs);

        bool speaking = false;
        QElapsedTimer sinceButton;
        QTimer poll;
        QElapsedTimer sinceAudible;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (!audible)
                return;
            if (!sinceAudible.isValid())
                sinceAudible.start();
            if (sinceAudible.elapsed() < 300)
                return;
            poll.stop();
            speaking = !form.SpVoice1->WaitUntilDone(0);
            sinceButton.start();
            form.findChild<QToolButton *>(buttonName)->click();
        });
        poll.start(5);
        form.bbtnPlay->click();
        const qint64 took = sinceButton.isValid() ? sinceButton.elapsed() : -1;
        QCOMPARE(messages->failures, QStringList());
        QCOMPARE(messages->errors, QStringList());
        QVERIFY2(sinceButton.isValid(), "the voice was never heard");
        QVERIFY(speaking);
        qInfo("the reading ended %lld ms after the button", took);
        QVERIFY2(took < 500, qPrintable(QStringLiteral("the reading ended %1 ms after the button").arg(took)));
        QVERIFY(form.SpVoice1->WaitUntilDone(0));
        // Pause keeps the sentence to say again; Stop rewinds.
        QCOMPARE(form.SentenceStart, 0);
        QCOMPARE(form.ScanPos, buttonName == u"bbtnStop"_qs ? 1 : int(sentence.size()) + 6);
    }

};

QTEST_MAIN(TestReaderVoices)
#include "tst_reader_voices.moc"
