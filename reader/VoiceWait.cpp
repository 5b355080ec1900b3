#include "reader/VoiceWait.h"

#include "speech/SpVoice.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace sentences {

void speakToEnd(SpVoice &voice, const QString &text)
{
    voice.Speak(text, SVSFlagsAsync);
    waitForVoice(voice);
}

void waitForVoice(SpVoice &voice)
{
    // The end signal may come from an earlier utterance, or just before the
    // loop runs: the voice's own count decides.
    while (!voice.WaitUntilDone(0)) {
        QEventLoop loop;
        QObject::connect(voice.endSignal(), &SpeechEnded::ended, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        if (voice.WaitUntilDone(0))
            break;
        // An application on its way out runs no new event loop; the
        // thread then waits for the next event itself, the voice's end
        // among them, so that the window still closes and the encoders
        // are still fed.
        if (loop.exec() != 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace sentences
