#pragma once
// Where a part's PCM is cut into stretches for the encoders, apart from
// starting encoders and joining their frames. A stretch ends at the first
// sentence end the capture told of once it holds its length (see below), never at a
// pause found by listening: the cuts depend on the text and its speech
// alone, so a book recorded twice gives the same stretches, and no cut
// falls inside a sentence.
//
// The encoder adds silence around every stretch (its delay and flush, then
// padding to a whole frame). As much is taken out of the pause at the cut,
// from the silence that ends the sentence before it, to a whole frame, and
// the rest of a frame goes back in front of the next stretch as silence: the
// speech after a join is where it was spoken, to the sample. A sentence end
// whose pause is too short for that is passed over, unless the stretch has
// grown to twice its length; what that pause could not give is dropped
// from the silence that opens the next stretch, or else at the next cut.

#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

namespace recorder {

class StretchCutter
{
public:
    // The voice's pauses are digital silence; a little room for dither.
    static constexpr int kSilenceLevel = 64;

    StretchCutter(qint64 stretchSamples, int sampleRate);

    struct Span
    {
        qint64 silence = 0; // zero samples written before [from, to)
        qint64 from = 0;  // bytes before it are dropped silence
        qint64 to = 0;    // [from, to) goes to the current stretch
        qint64 next = 0;  // where the next look begins (bytes up to it are done with)
        bool cut = false; // the stretch ends at `to`; the next one begins at `next`
    };

    // pcm: the part's bytes from offset `at` on (whole 16-bit little-endian
    // samples) that were not yet written nor dropped; marks: sentence ends,
    // as offsets, in order; last: no more bytes will come. Offsets count
    // from the part's first byte. Nothing is written of a silence that may
    // still end at a cut; `next` == `at` with no cut means more bytes (or
    // room) are needed.
    Span next(QByteArrayView pcm, qint64 at, const std::vector<qint64> &marks, bool last);

    // Samples still owed to the encoders' added silence.
    qint64 owed() const { return m_drop; }

private:
    static bool silentAt(QByteArrayView pcm, qint64 at);
    qint64 heldSilence(qint64 mark) const;
    qint64 tailToTake(qint64 length) const;
    bool cutsAt(qint64 mark, qint64 length) const;
    Span cutAt(qint64 mark, qint64 from);

    const qint64 m_stretchSamples;
    const qint64 m_holdBytes; // the longest silence held back from the encoder
    const int m_sampleRate;
    qint64 m_filled = 0;    // samples written to the current stretch
    qint64 m_scanned = 0;   // offset up to which the bytes were looked at
    qint64 m_runStart = -1; // where the silence ending at m_scanned began; -1: none
    qint64 m_drop = 0;      // samples the joined speech is ahead: silence still to drop
    qint64 m_insert = 0;    // silence the next stretch begins with
    bool m_dropping = false; // at a stretch's start, dropping its opening silence
};

} // namespace recorder
