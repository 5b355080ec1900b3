#include "recorder/SentenceCapture.h"

#include "speech/SpVoice.h"
#include "speech/WavFileStream.h"

#include <QCoreApplication>

namespace recorder {

SentenceCapture::SentenceCapture(SpVoice &voice, const QString &text) : m_voice(voice)
{
    m_text = text;
    m_text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void SentenceCapture::stopNow()
{
    m_stopped = true;
    m_voice.Purge();
}

bool SentenceCapture::capture(WavFileStream &stream, qint32 budget)
{
    m_voice.setAllowAudioOutputFormatChangesOnNextSet(false);
    m_voice.setAudioOutputStream(&stream);
    m_voice.setVolume(100);
    sentences::Budget spent(budget);
    for (;;) {
        const sentences::Step step = sentences::examine(m_text, m_at);
        if (step.kind == sentences::Step::Kind::End) {
            m_finished = true;
            return false;
        }
        if (step.kind == sentences::Step::Kind::Sentence) {
            if (!step.spoken.isEmpty()) {
                m_voice.Speak(step.spoken, SVSFlagsAsync);
                // The encoder is fed from the event loop while the voice
                // speaks: a long wait here leaves it idle and doubles the
                // time a book takes.
                while (!m_voice.WaitUntilDone(5))
                    QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            }
            m_at.sentenceStart = m_at.scanPos;
            if (m_progress)
                m_progress(m_text.isEmpty() ? 1.0 : double(m_at.scanPos) / double(m_text.size()));
            // The delimiter that used the budget up is looked at again by the
            // next part, as an empty sentence, as the window's reader does.
            if (spent.spend())
                return true;
        }
        if (m_stopped)
            return false;
        ++m_at.scanPos;
    }
}

} // namespace recorder
