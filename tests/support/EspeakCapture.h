#pragma once
// Speaks a text straight through libespeak-ng ("ru", synchronous) into a
// WavFileStream, cut into sentences at . ! ? : ; with the budget rule of the
// sentence reader: a run returns true right after the sentence that makes its
// count exceed the budget, and the next run starts by ending an empty
// sentence on that same delimiter. Tests and benchmarks use it where the
// window's reader would run. As there, the voice runs on its own thread and
// this one handles events while it waits, so the encoder takes the speech
// while it is made (a long sentence may be more than the pipe holds).

#include "speech/WavFileStream.h"

#include <QCoreApplication>
#include <QString>

#include <espeak-ng/speak_lib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

class EspeakCapture
{
public:
    explicit EspeakCapture(const QString &text) : m_text(text)
    {
        static const int rate = [] {
            const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
            espeak_SetSynthCallback(&EspeakCapture::synthCallback);
            espeak_SetVoiceByName("ru");
            return r;
        }();
        if (rate <= 0)
            throw std::runtime_error("espeak-ng cannot be initialised");
        m_sampleRate = rate;
    }

    int sentencesSpoken() const { return m_spoken; }

    bool capture(WavFileStream &stream, qint32 budget)
    {
        int count = 0;
        while (m_scanPos <= m_text.size()) {
            const QChar c = m_text.at(m_scanPos - 1);
            if (c == u'.' || c == u'!' || c == u'?' || c == u':' || c == u';') {
                QString sentence = m_text.mid(m_sentenceStart, m_scanPos - m_sentenceStart);
                if (c == u'.')
                    sentence.chop(1);
                if (!sentence.isEmpty())
                    speak(stream, sentence);
                QCoreApplication::processEvents();
                m_sentenceStart = m_scanPos;
                ++count;
                if (budget > 0 && count > budget)
                    return true;
            }
            ++m_scanPos;
        }
        return false;
    }

private:
    void speak(WavFileStream &stream, const QString &sentence)
    {
        QString error;
        if (!stream.begin(m_sampleRate, &error))
            throw std::runtime_error(error.toStdString());
        const QByteArray utf8 = sentence.toUtf8();
        std::mutex mutex;
        std::condition_variable spoken;
        bool done = false;
        std::thread voice([&] {
            espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8, nullptr, &stream);
            std::lock_guard lock(mutex);
            done = true;
            spoken.notify_all();
        });
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (spoken.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; }))
                    break;
            }
            QCoreApplication::processEvents();
        }
        voice.join();
        ++m_spoken;
    }

    static int synthCallback(short *wav, int count, espeak_EVENT *events)
    {
        auto *stream = static_cast<WavFileStream *>(events->user_data);
        if (wav && count > 0 && stream)
            stream->write(wav, count);
        return 0;
    }

    QString m_text;
    qsizetype m_sentenceStart = 0; // 0-based offset of the sentence's first character
    qsizetype m_scanPos = 1;       // 1-based position of the character examined
    int m_sampleRate = 0;
    int m_spoken = 0;
};
