#include "recorder/StretchCutter.h"

#include "recorder/StretchEncoder.h"

#include <algorithm>
#include <utility>

namespace recorder {

StretchCutter::StretchCutter(qint64 stretchSamples, int sampleRate)
    : m_stretchSamples(qMax<qint64>(1, stretchSamples)),
      // The added silence is never more than two frames; a longer pause is
      // written on but for its end, so a long silence is not held in memory.
      m_holdBytes(2 * qMax<qint64>(4 * 1152, sampleRate / 2)), m_sampleRate(sampleRate)
{
}

bool StretchCutter::silentAt(QByteArrayView pcm, qint64 at)
{
    const qint16 sample = qint16(quint8(pcm[at]) | (quint8(pcm[at + 1]) << 8));
    return qAbs(int(sample)) <= kSilenceLevel;
}

qint64 StretchCutter::heldSilence(qint64 mark) const
{
    // The end of the silence before the mark, still held back.
    return m_runStart >= 0 ? qMin(mark - m_runStart, m_holdBytes) / 2 : 0;
}

// The samples a stretch of `samples` decodes to, joined: lame's lead, the
// samples, then padding to a whole frame.
static qint64 encodedLength(qint64 samples, int sampleRate)
{
    return samples + StretchEncoder::addedSamples(samples, sampleRate);
}

// How much of the pause before a cut at a stretch of `length` samples is
// taken out, so that the joined frames end exactly where the speech after
// the cut began (with what is still owed paid), but for less than a frame
// of silence put back in front of the next stretch.
qint64 StretchCutter::tailToTake(qint64 length) const
{
    const qint64 frame = StretchEncoder::frameSamples(m_sampleRate);
    const qint64 target = length - m_drop;
    const qint64 encoded = qMax<qint64>(frame, target / frame * frame);
    return qBound<qint64>(0, length - (encoded - StretchEncoder::addedSamples(0, m_sampleRate)), length);
}

bool StretchCutter::cutsAt(qint64 mark, qint64 length) const
{
    if (length < m_stretchSamples)
        return false;
    // A sentence whose pause takes what the encoder adds; failing one, a
    // stretch twice as long ends anyway, and what its pause could not give
    // is taken at the next cut.
    return length >= 2 * m_stretchSamples || heldSilence(mark) >= tailToTake(length);
}

StretchCutter::Span StretchCutter::cutAt(qint64 mark, qint64 from)
{
    const qint64 total = m_filled + (mark - from) / 2;
    const qint64 take = std::min({tailToTake(total), heldSilence(mark), (mark - from) / 2});
    const qint64 behind = total - m_drop - encodedLength(total - take, m_sampleRate);
    Span span;
    span.from = from;
    span.to = mark - 2 * take;
    span.next = mark;
    span.cut = true;
    m_insert = qMax<qint64>(0, behind);
    m_drop = qMax<qint64>(0, -behind);
    m_dropping = m_drop > 0;
    m_filled = 0;
    m_scanned = mark;
    m_runStart = -1;
    return span;
}

StretchCutter::Span StretchCutter::next(QByteArrayView pcm, qint64 at, const std::vector<qint64> &marks, bool last)
{
    const qint64 end = at + (pcm.size() & ~qint64(1));
    Span span;
    span.from = at;
    // Silence owed to the stretch that begins here goes in front of it.
    span.silence = std::exchange(m_insert, 0);
    m_filled += span.silence;
    qint64 i = at;
    if (m_dropping) {
        for (; m_drop > 0 && i < end && silentAt(pcm, i - at); i += 2)
            --m_drop;
        span.from = i;
        if (m_drop > 0 && i == end) { // all of it dropped; more may follow
            span.to = span.next = end;
            m_scanned = end;
            return span;
        }
        // What a sound cut short is owed to the next cut.
        m_dropping = false;
        m_scanned = i;
        m_runStart = -1;
    }
    auto mark = std::lower_bound(marks.begin(), marks.end(), span.from);
    for (qint64 p = qMax(m_scanned, span.from);; p += 2) {
        while (mark != marks.end() && *mark < p)
            ++mark;
        // A cut is made only with a byte after the mark at hand, so that
        // where the bytes happened to stop never decides it.
        if (mark != marks.end() && *mark == p && p < end && cutsAt(p, m_filled + (p - span.from) / 2))
            return cutAt(p, span.from);
        if (p >= end)
            break;
        if (silentAt(pcm, p - at)) {
            if (m_runStart < 0)
                m_runStart = p;
        } else {
            m_runStart = -1;
        }
    }
    m_scanned = qMax(m_scanned, end);
    qint64 to = end;
    if (!last && m_runStart >= 0)
        to = qMin(end, qMax(m_runStart, m_scanned - m_holdBytes));
    span.to = span.next = qMax(span.from, to);
    m_filled += (span.to - span.from) / 2;
    return span;
}

} // namespace recorder
