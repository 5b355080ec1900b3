#pragma once
// Whether a file an encoder made is an MP3 a player can decode: a chain of
// MPEG audio frames from its start (after an ID3v2 tag) to its end (or an
// ID3v1 tag), each header valid and of the stream's version, layer and rate.
// Only the headers are read, so it costs little even for hours of audio.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace recorder {

// The encoder's MP3 frames from the file's start (no tags): their count,
// or -1 when the file is no chain of frames.
qint64 frameCount(const QString &path);

// The length in bytes of the frame whose header starts data, 0 if none.
int frameBytes(QByteArrayView data);

// CRC-16 as the encoder's info frame keeps it (polynomial 0x8005, reflected).
quint16 crc16(QByteArrayView data, quint16 crc = 0);

// Rewrites the encoder's info frame (Xing "Info" or "Xing" with its LAME
// extension) for the stream it now leads: audioFrames frames after it,
// fileBytes in all, samples of speech (the padding is what is left of the
// last frame after the encoder's delay and the speech), the music's CRC,
// an even seek table, and the frame's own CRC. False when frame holds no
// such info; then it is left as it was.
bool rewriteInfoFrame(QByteArray &frame, qint64 audioFrames, qint64 fileBytes, qint64 samples, quint16 musicCrc);

// Empty when the file is such an MP3; otherwise why not, in Russian.
QString mp3Problem(const QString &path);

} // namespace recorder
