#include "recorder/SentenceCapture.h"

#include "recorder/PartCutter.h"
#include "speech/SpVoice.h"
#include "reader/VoiceWait.h"
#include "speech/WavFileStream.h"

#include <algorithm>

namespace recorder {

SentenceCapture::SentenceCapture(SpVoice &voice, const QString &text) : m_voice(voice)
{
    m_text = text;
    m_text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void SentenceCapture::setHeadings(sentences::Headings headings)
{
    std::stable_sort(headings.begin(), headings.end(),
                     [](const ContentsEntry &a, const ContentsEntry &b) { return a.position < b.position; });
    m_headings = std::move(headings);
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

    struct Walker : sentences::PlainWalker
    {
        SentenceCapture &capture;
        const WavFileStream &stream;
        const QString &text() const { return capture.m_text; }
        const sentences::Headings &headings() const { return capture.m_headings; }
        bool breakBefore(const sentences::Step &step)
        {
            return capture.m_cutter && capture.m_cutter->breakBefore(step, stream.dataBytes() / 2);
        }
        bool stopped() const { return capture.m_stopped; }
        void sentence(const sentences::Step &step)
        {
            // The encoder is fed from the event loop while the voice speaks.
            if (!step.spoken.isEmpty())
                sentences::speakToEnd(capture.m_voice, step.spoken);
            if (capture.m_progress) {
                const QString &all = capture.m_text;
                capture.m_progress(all.isEmpty() ? 1.0 : double(at.scanPos) / double(all.size()));
            }
        }
    } walker{{m_at}, *this, stream};
    const sentences::Ended ended = sentences::walk(walker, budget);
    m_at = walker.at;
    m_finished = ended == sentences::Ended::Text;
    return ended == sentences::Ended::Budget;
}

} // namespace recorder
