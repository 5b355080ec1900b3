// The real engine and the real sound output.

#include "speech/AudioDeviceOutput.h"
#include "speech/EspeakEngine.h"
#include "support/FakeSpeech.h"
#include "speech/SpVoice.h"
#include "speech/WavFileStream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTest>

// Speaks short Russian texts through SpVoice and judges the sound by its amount and loudness, not
// by exact samples. One engine is shared by the tests, while a test that speaks builds its output
// first and its SpVoice second, so that the voice is destroyed before the output it points to.
// Speech is started asynchronously, and the collected audio is read after WaitUntilDone returns.
// The tests that need a sound device skip themselves where there is none.
class TestSpeech : public QObject
{
    Q_OBJECT

    std::shared_ptr<EspeakEngine> engine = std::make_shared<EspeakEngine>();

    // Relies on the order that russianVoicesComeFirst checks. A failed or empty listing gives a
    // default token instead of failing the test here.
    VoiceToken russian()
    {
        QList<VoiceToken> voices;
        QString error;
        if (!engine->listVoices(&voices, &error) || voices.isEmpty())
            return {};
        return voices.first();
    }

private slots:
    void russianVoicesComeFirst()
    {
        QList<VoiceToken> voices;
        QString error;
        QVERIFY2(engine->listVoices(&voices, &error), qPrintable(error));
        QVERIFY(voices.size() > 10);
        QString language;
        QVERIFY(voices.first().GetAttribute(u"Language"_qs, &language));
        QCOMPARE(language, u"ru"_qs);
        QVERIFY(voices.first().GetAttribute(u"Name"_qs));
        QVERIFY(!voices.first().GetAttribute(u"Age"_qs)); // espeak's voices carry no age
    }

    void speaksRussianThroughTheVoiceObject()
    {
        MemoryAudioOutput out;
        SpVoice voice(engine, &out);
        voice.setVoice(russian());
        voice.Speak(u"Мороз и солнце; день чудесный!"_qs, SVSFlagsAsync);
        QVERIFY(voice.WaitUntilDone(10000));
        QCOMPARE(out.sampleRate(), 22050);
        // About two seconds of speech, not silence.
        const QByteArray pcm = out.pcm();
        // Samples are 16-bit mono, so 22050 * 2 bytes is one second: half of what is expected,
        // which leaves room for a faster voice.
        QVERIFY2(pcm.size() > 22050 * 2, qPrintable(QString::number(pcm.size())));
        const auto *s = reinterpret_cast<const qint16 *>(pcm.constData());
        int loud = 0;
        // Two bytes make a sample, hence size / 2. The comparison adds 0 or 1, so 1000 loud
        // samples are about 45 ms of real sound.
        for (qsizetype i = 0; i < pcm.size() / 2; ++i)
            loud += qAbs(s[i]) > 1000;
        QVERIFY(loud > 1000);
    }

    void writesARussianSentenceIntoAWavFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"temp.wav"_qs);
        WavFileStream file;
        QString error;
        QVERIFY2(file.Open(path, &error), qPrintable(error));
        MemoryAudioOutput sound;
        SpVoice voice(engine, &sound);
        voice.setVoice(russian());
        // Must come before setAudioOutputStream, because it governs the next set of the output.
        voice.setAllowAudioOutputFormatChangesOnNextSet(false);
        voice.setAudioOutputStream(&file);
        voice.setVolume(100);
        voice.Speak(u"Жили-были дед да баба."_qs, SVSFlagsAsync);
        QVERIFY(voice.WaitUntilDone(10000));
        // The file is closed before it is read back, as the sizes in its header are compared with
        // its final length below.
        file.Close();
        // Null puts back the output given to the constructor. That output must have stayed empty,
        // which proves that the sentence went to the file alone.
        voice.setAudioOutputStream(nullptr);
        QCOMPARE(voice.AudioOutputStream(), &sound);
        QVERIFY(sound.pcm().isEmpty());

        QFile wav(path);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray bytes = wav.readAll();
        QVERIFY(bytes.size() > 44 + 22050);
        QVERIFY(bytes.startsWith("RIFF") && bytes.mid(8, 8) == "WAVEfmt ");
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(1));     // mono
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), quint32(22050)); // the voice's rate
        // Everything after the 44-byte header has to be counted in the data size at offset 40.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(bytes.size() - 44));
    }

    void rateChangesTheLength()
    {
        // Every call has an output and a voice of its own, so no rate or audio carries over
        // between the three lengths. A timeout of -1 waits without limit.
        const auto lengthAt = [this](int rate) {
            MemoryAudioOutput out;
            SpVoice voice(engine, &out);
            voice.setVoice(russian());
            voice.setRate(rate);
            voice.Speak(u"Скорость речи меняется ползунком темпа."_qs, SVSFlagsAsync);
            voice.WaitUntilDone(-1);
            return out.pcm().size();
        };
        const qsizetype slow = lengthAt(-10), normal = lengthAt(0), fast = lengthAt(10);
        QVERIFY2(slow > normal * 2 && normal > fast * 2,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(slow).arg(normal).arg(fast)));
    }

    void purgeCutsOffLongSpeech()
    {
        MemoryAudioOutput out;
        SpVoice voice(engine, &out);
        voice.setVoice(russian());
        QString longText;
        for (int i = 0; i < 200; ++i)
            longText += u"Очень длинная фраза без конца, "_qs;
        voice.Speak(longText, SVSFlagsAsync);
        // An empty text with the purge flag drops what is queued and adds nothing to say. The 6200
        // characters above would take minutes, so ending within two seconds shows that they were
        // cut off.
        voice.Speak(QString(), SVSFlagsAsync | SVSFPurgeBeforeSpeak);
        QVERIFY(voice.WaitUntilDone(2000));
        QVERIFY(out.pcm().size() < 22050 * 2 * 60);
    }

    void playsToTheSoundCard()
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("no sound device here (the test script starts a null sink)");
        AudioDeviceOutput device;
        SpVoice voice(engine, &device);
        voice.setVoice(russian());
        QElapsedTimer t;
        t.start();
        voice.Speak(u"Проверка звука."_qs, SVSFlagsAsync);
        QVERIFY(voice.WaitUntilDone(20000));
        // Done means spoken: not before the audio's own length has passed.
        QVERIFY2(t.elapsed() > 500, qPrintable(QString::number(t.elapsed())));
    }

    // A sound output torn down right after an utterance has played out (a
    // voice changed, the window closed), over and over: the sound server
    // may still report on the stream it played, which once wrote into a
    // deleted sink. Under valgrind this shows at once; plainly, now and then.
    void soundOutputTornDownAfterSpeech()
    {
        if (QMediaDevices::defaultAudioOutput().isNull())
            QSKIP("no sound device here (the test script starts a null sink)");
        for (int i = 0; i < 12; ++i) { // a sound server takes about two seconds a round
            // Held on the heap so that the output can be destroyed at a chosen moment, after the
            // inner block has ended the voice that uses it.
            auto device = std::make_unique<AudioDeviceOutput>();
            {
                SpVoice voice(engine, device.get());
                voice.setVoice(russian());
                voice.Speak(i % 2 ? u"Да."_qs : u"Нет."_qs, SVSFlagsAsync);
                QVERIFY(voice.WaitUntilDone(20000));
                // In rounds 0, 3, 6 and 9 the output is begun anew at 24000 and gets no audio, so
                // the teardown also meets a freshly started stream.
                if (i % 3 == 0) // the rate of another voice, through the same output
                    QVERIFY(device->begin(24000, nullptr));
            }
            device.reset();
        }
    }
};

QTEST_GUILESS_MAIN(TestSpeech)
#include "tst_speech.moc"
