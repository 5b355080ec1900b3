#pragma once
// Where a part's PCM is cut into stretches for the encoders, apart from
// starting encoders and joining their frames: once a stretch holds its
// length, it ends after the first pause (digital silence of a pause's
// length); it ends only while an encoder is free to take the next one, else
// it grows. The encoder adds silence around every stretch, so as much
// silence as it added is dropped from the start of the next stretch (no more
// than the pause holds), keeping the part's timing.

#include <QByteArrayView>
#include <QtGlobal>

namespace recorder {

class StretchCutter
{
public:
    // The voice's pauses are digital silence; a little room for dither.
    static constexpr int kSilenceLevel = 64;

    StretchCutter(qint64 stretchSamples, qint64 pauseSamples, int sampleRate);

    struct Span
    {
        qint64 from = 0; // bytes before it are dropped silence
        qint64 to = 0;   // bytes from here on were not looked at
        bool cut = false; // the stretch ends at `to`; the next one begins
    };

    // Looks at pcm (whole 16-bit little-endian samples) as the next bytes of
    // the part: [from, to) belongs to the current stretch. After a cut, the
    // rest goes to the next call.
    Span next(QByteArrayView pcm, bool encoderFree);

private:
    static bool silentAt(QByteArrayView pcm, qint64 at);

    const qint64 m_stretchBytes;
    const qint64 m_pauseSamples;
    const int m_sampleRate;
    qint64 m_filled = 0;    // bytes in the current stretch
    qint64 m_silentRun = 0; // silent samples at its end
    qint64 m_drop = 0;      // silent samples still to drop at its start
};

} // namespace recorder
