#include "recorder/Mp3Frames.h"

#include <QFile>

namespace recorder {

namespace {

struct Frame
{
    int bytes = 0;
    quint32 stream = 0; // version, layer and rate bits: the same in every frame
};

// The frame whose header is h, or bytes == 0 when h is no valid header.
Frame frameAt(quint32 h)
{
    if ((h & 0xFFE00000u) != 0xFFE00000u)
        return {};
    const int version = (h >> 19) & 3;   // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;     // 1: III, 2: II, 3: I
    const int bitrate = (h >> 12) & 15;
    const int rate = (h >> 10) & 3;
    if (version == 1 || layer == 0 || bitrate == 0 || bitrate == 15 || rate == 3)
        return {};
    static const int kbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int layerIndex = 3 - layer; // 0: I, 1: II, 2: III
    const int bits = kbps[mpeg1 ? 0 : 1][layerIndex][bitrate] * 1000;
    const int hz = rates[rate] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (h >> 9) & 1;
    Frame frame;
    frame.stream = h & 0xFFFE0C00u;
    if (layerIndex == 0)
        frame.bytes = (12 * bits / hz + padding) * 4;
    else
        frame.bytes = (layerIndex == 2 && !mpeg1 ? 72 : 144) * bits / hz + padding;
    return frame;
}

} // namespace

QString mp3Problem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("файл MP3 не читается (%1)").arg(file.errorString());
    const qint64 size = file.size();
    qint64 at = 0;
    uchar header[10];
    if (file.read(reinterpret_cast<char *>(header), 10) == 10 && header[0] == 'I' && header[1] == 'D'
        && header[2] == '3')
        at = 10 + (qint64(header[6] & 0x7F) << 21 | (header[7] & 0x7F) << 14 | (header[8] & 0x7F) << 7
                   | (header[9] & 0x7F));
    qint64 frames = 0;
    quint32 stream = 0;
    while (at < size) {
        if (!file.seek(at) || file.read(reinterpret_cast<char *>(header), 4) != 4)
            break;
        if (size - at == 128 && header[0] == 'T' && header[1] == 'A' && header[2] == 'G')
            break; // an ID3v1 tag ends the file
        const Frame frame = frameAt(quint32(header[0]) << 24 | header[1] << 16 | header[2] << 8 | header[3]);
        if (frame.bytes < 4 || (frames > 0 && frame.stream != stream) || at + frame.bytes > size)
            return frames == 0 ? QStringLiteral("кодировщик выдал не MP3")
                               : QStringLiteral("кодировщик выдал повреждённый MP3 (байт %1)").arg(at);
        stream = frame.stream;
        at += frame.bytes;
        ++frames;
    }
    return frames > 0 ? QString() : QStringLiteral("кодировщик выдал не MP3");
}

} // namespace recorder
