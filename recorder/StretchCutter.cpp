#include "recorder/StretchCutter.h"

#include "recorder/StretchEncoder.h"

namespace recorder {

StretchCutter::StretchCutter(qint64 stretchSamples, qint64 pauseSamples, int sampleRate)
    : m_stretchBytes(2 * qMax<qint64>(1, stretchSamples)), m_pauseSamples(qMax<qint64>(1, pauseSamples)),
      m_sampleRate(sampleRate)
{
}

bool StretchCutter::silentAt(QByteArrayView pcm, qint64 at)
{
    const qint16 sample = qint16(quint8(pcm[at]) | (quint8(pcm[at + 1]) << 8));
    return qAbs(int(sample)) <= kSilenceLevel;
}

StretchCutter::Span StretchCutter::next(QByteArrayView pcm, bool encoderFree)
{
    const qint64 end = pcm.size() & ~qint64(1);
    Span span;
    qint64 i = 0;
    for (; m_drop > 0 && i < end; i += 2) {
        if (!silentAt(pcm, i)) {
            m_drop = 0;
            break;
        }
        --m_drop;
        span.from = i + 2;
    }
    // Only the samples near the stretch's length can end it; a pause that
    // began earlier is still seen whole from where the look starts, as a cut
    // needs no more than a pause's length of it.
    const qint64 lookFrom = m_stretchBytes - 2 * m_pauseSamples;
    if (m_filled < lookFrom) {
        const qint64 skip = qMin(end - i, lookFrom - m_filled);
        m_filled += skip;
        i += skip;
    }
    for (; i < end; i += 2) {
        m_silentRun = silentAt(pcm, i) ? m_silentRun + 1 : 0;
        m_filled += 2;
        if (m_filled >= m_stretchBytes && m_silentRun >= m_pauseSamples && encoderFree) {
            span.to = i + 2;
            span.cut = true;
            m_drop = StretchEncoder::addedSamples(m_filled / 2, m_sampleRate);
            m_filled = 0;
            m_silentRun = 0;
            return span;
        }
    }
    span.to = end;
    return span;
}

} // namespace recorder
