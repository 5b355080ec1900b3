// The reader with the real engine and the real sound output: Stop and Pause
// silence a long sentence at once.

#include "support/FormFixture.h"

#include "speech/AudioDeviceOutput.h"
#include "speech/EspeakEngine.h"
#include "speech/SpVoice.h"

#include <QElapsedTimer>
#include <QMediaDevices>
#include <QAudioDevice>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>

class TestReaderEspeak : public QObject
{
    Q_OBJECT

    // espeak-ng keeps global state that does not survive being started a
    // second time: one engine serves every reading here.
    std::shared_ptr<EspeakEngine> engine;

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
    void buttonEndsAReadingAtOnce_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("Stop") << u"bbtnStop"_qs;
        QTest::newRow("Pause") << u"bbtnPause"_qs;
    }
    void buttonEndsAReadingAtOnce()
    {
        QFETCH(QString, buttonName);
        if (QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("no sound device here (the test script starts a null sink)");
        auto sound = std::make_shared<AudioDeviceOutput>();
        std::atomic<bool> audible{false};
        sound->setFirstSamplesHook([&] { audible = true; });
        FormServices services;
        if (!engine)
            engine = std::make_shared<EspeakEngine>();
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

QTEST_MAIN(TestReaderEspeak)
#include "tst_reader_espeak.moc"
