#pragma once
// One part encoded on every core. lame keeps a single core busy and runs
// several times slower than espeak-ng, so a part is cut into stretches at the
// sentence ends its capture tells of (see StretchCutter), each stretch goes
// to an encoder of its own, and the stretches' frames are joined in order
// into the part's file as they finish. Where a stretch ends depends on the
// speech alone, never on which encoder happened to be free, so the same book
// gives the same bytes; a stretch that finds every encoder busy waits, and
// the voice with it.
//
// Each stretch but the first is encoded without the encoder's info frame,
// so the joined file is one plain stream of frames that every decoder reads
// through, led by the first stretch's info frame rewritten for the whole
// part (frames, bytes, seek table, delay and padding); a stretch starts
// with an empty bit reservoir, so no frame needs another stretch's data. The encoder adds silence around every stretch (its delay
// in front, its flush and the last frame's padding behind): exactly that
// much is taken out of the pause the next stretch starts in, so the part
// keeps the length and timing of its speech.

#include "recorder/Mp3Encoder.h"

namespace recorder {

struct EncoderSlots;

class StretchEncoder : public Mp3Encoder
{
public:
    struct Options
    {
        int encoders = 2;            // stretches encoded at once, over all the parts
        int stretchSeconds = 60;     // a stretch is cut at the first sentence end after this
    };

    StretchEncoder(std::shared_ptr<Mp3Encoder> inner, Options options);
    ~StretchEncoder() override;

    std::unique_ptr<EncodeJob> start(const EncodeTask &task) override;

    // The samples lame's frames hold beyond the `samples` it was given: its
    // delay and flush (two frames' worth at the voice's rate), then padding
    // to a whole frame.
    static qint64 addedSamples(qint64 samples, int sampleRate);
    // The samples of one frame at the voice's rate.
    static qint64 frameSamples(int sampleRate) { return sampleRate < 32000 ? 576 : 1152; }

private:
    std::shared_ptr<Mp3Encoder> m_inner;
    Options m_options;
    std::shared_ptr<EncoderSlots> m_slots; // shared with the jobs, which may outlive it
};

} // namespace recorder
