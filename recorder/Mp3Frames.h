#pragma once
// Whether a file an encoder made is an MP3 a player can decode: a chain of
// MPEG audio frames from its start (after an ID3v2 tag) to its end (or an
// ID3v1 tag), each header valid and of the stream's version, layer and rate.
// Only the headers are read, so it costs little even for hours of audio.

#include <QString>

namespace recorder {

// Empty when the file is such an MP3; otherwise why not, in Russian.
QString mp3Problem(const QString &path);

} // namespace recorder
