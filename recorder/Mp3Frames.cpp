/*
 * Walks MPEG audio by its headers: frameAt() turns four header bytes into a frame length, and
 * adding that length leads to the next header. frameCount() and mp3Problem() follow this chain
 * through a FileWindow, the first demanding bare frames, the second allowing ID3 tags at the ends.
 * rewriteInfoFrame() works on one frame in memory and corrects its counts, padding and checksums.
 */
#include "recorder/Mp3Frames.h"

#include <QFile>

#include <array>

namespace recorder {

namespace {

struct Frame
{
    // Counts the four header bytes too, so an offset plus this is the next header.
    int bytes = 0;
    quint32 stream = 0; // version, layer and rate bits: the same in every frame
};

// The frame whose header is h, or bytes == 0 when h is no valid header.
Frame frameAt(quint32 h)
{
    // The top eleven bits of a header are all ones, the sync mark.
    if ((h & 0xFFE00000u) != 0xFFE00000u)
        return {};
    const int version = (h >> 19) & 3;   // 0: 2.5, 2: 2, 3: 1
    const int layer = (h >> 17) & 3;     // 1: III, 2: II, 3: I
    const int bitrate = (h >> 12) & 15;
    const int rate = (h >> 10) & 3;
    // Reserved values are refused, as is bitrate 0 (free format), whose length the header does not
    // tell. This also keeps the table indexes below in range.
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
    // Bitrate and padding bits are masked out, as they may change from frame to frame within one
    // stream.
    frame.stream = h & 0xFFFE0C00u;
    if (layerIndex == 0)
        frame.bytes = (12 * bits / hz + padding) * 4;
    else
        frame.bytes = (layerIndex == 2 && !mpeg1 ? 72 : 144) * bits / hz + padding;
    return frame;
}

} // namespace

int frameBytes(QByteArrayView data)
{
    if (data.size() < 4)
        return 0;
    const auto *b = reinterpret_cast<const uchar *>(data.data());
    return frameAt(quint32(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]).bytes;
}

namespace {

// A file read through a window of a megabyte: the frames of hours of audio
// are walked with a call per megabyte instead of one per frame, in little
// memory.
class FileWindow
{
public:
    explicit FileWindow(const QString &path) : m_file(path) { m_open = m_file.open(QIODevice::ReadOnly); }

    bool open() const { return m_open; }
    QString errorString() const { return m_file.errorString(); }
    qint64 size() const { return m_file.size(); }

    // The n bytes at offset, or nullptr when the file ends before them.
    const uchar *at(qint64 offset, int n)
    {
        if (offset < m_start || offset + n > m_start + m_window.size()) {
            if (!m_file.seek(offset))
                return nullptr;
            // The window starts at the wanted offset, so a forward walk reloads once per window;
            // near the file's end it is simply shorter.
            m_window = m_file.read(qMax<qint64>(n, kWindow));
            m_start = offset;
            if (m_window.size() < n)
                return nullptr;
        }
        return reinterpret_cast<const uchar *>(m_window.constData()) + (offset - m_start);
    }

    quint32 header(qint64 offset)
    {
        const uchar *b = at(offset, 4);
        // 0 lacks the sync bits, so frameAt() refuses it like any bad header.
        return b ? quint32(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3] : 0;
    }

private:
    static constexpr qint64 kWindow = 1 << 20;
    QFile m_file;
    QByteArray m_window;
    qint64 m_start = 0;
    bool m_open = false;
};

} // namespace

// An empty file gives 0; a tag, a cut last frame or stray bytes at the end give -1.
qint64 frameCount(const QString &path)
{
    FileWindow file(path);
    if (!file.open())
        return -1;
    const qint64 size = file.size();
    qint64 at = 0, frames = 0;
    while (at < size) {
        if (size - at < 4)
            return -1;
        const int bytes = frameAt(file.header(at)).bytes;
        if (bytes < 4 || at + bytes > size)
            return -1;
        at += bytes;
        ++frames;
    }
    return frames;
}

namespace {

constexpr std::array<quint16, 256> crcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        // 0xA001 is 0x8005 with its bits reversed, matching the shift to the right.
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> kCrcTable = crcTable();

} // namespace

// Passing an earlier result as crc continues it, so data can be summed piece by piece.
quint16 crc16(QByteArrayView data, quint16 crc)
{
    for (const char c : data)
        crc = quint16((crc >> 8) ^ kCrcTable[(crc ^ quint8(c)) & 0xFF]);
    return crc;
}

namespace {

void putBig(QByteArray &to, qsizetype at, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        to[at + i] = char(value & 0xFF);
}

quint32 bigAt(const QByteArray &from, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | quint8(from[at + i]);
    return value;
}

} // namespace

bool rewriteInfoFrame(QByteArray &frame, qint64 audioFrames, qint64 fileBytes, qint64 samples, quint16 musicCrc)
{
    if (frameBytes(frame) != frame.size())
        return false;
    const quint8 b1 = quint8(frame[1]), b3 = quint8(frame[3]);
    const bool mpeg1 = ((b1 >> 3) & 3) == 3;
    const bool mono = (b3 >> 6) == 3;
    // The tag follows the header and the layer III side information, whose size depends on version
    // and channels: 4 + 17 = 21 for MPEG-1 mono.
    const qsizetype tag = 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    // Name, flags, frame count and byte count (4 bytes each), 100 seek entries and 4 quality bytes
    // make 120. That holds only with all four optional fields present, hence the test for 15
    // below.
    const qsizetype lame = tag + 120;
    if (frame.size() < lame + 36 || (frame.mid(tag, 4) != "Info" && frame.mid(tag, 4) != "Xing")
        || (bigAt(frame, tag + 4, 4) & 15) != 15 || !frame.mid(lame, 4).startsWith("LAME"))
        return false;
    putBig(frame, tag + 8, quint32(audioFrames), 4);
    putBig(frame, tag + 12, quint32(fileBytes), 4);
    // Constant bit rate: the bytes go evenly with the time.
    for (int i = 0; i < 100; ++i)
        frame[tag + 16 + i] = char(i * 256 / 100);
    const qint64 perFrame = mpeg1 ? 1152 : 576;
    // Three bytes hold two 12-bit numbers, delay above padding. With 39 frames of 1152, a delay of
    // 576 and 44100 samples, the padding is 44928 - 576 - 44100 = 252.
    const quint32 delay = bigAt(frame, lame + 21, 3) >> 12;
    const qint64 padding = qBound(qint64(0), audioFrames * perFrame - qint64(delay) - samples, qint64(4095));
    putBig(frame, lame + 21, delay << 12 | quint32(padding), 3);
    putBig(frame, lame + 28, quint32(fileBytes), 4);
    putBig(frame, lame + 32, musicCrc, 2);
    // Must come last: this CRC covers all the bytes before it, including the fields just written.
    putBig(frame, lame + 34, crc16(QByteArrayView(frame).first(lame + 34)), 2);
    return true;
}

QString mp3Problem(const QString &path)
{
    FileWindow file(path);
    if (!file.open())
        return QStringLiteral("файл MP3 не читается (%1)").arg(file.errorString());
    const qint64 size = file.size();
    qint64 at = 0;
    if (const uchar *h = file.at(0, 10); h && h[0] == 'I' && h[1] == 'D' && h[2] == '3')
        at = 10 + (qint64(h[6] & 0x7F) << 21 | (h[7] & 0x7F) << 14 | (h[8] & 0x7F) << 7 | (h[9] & 0x7F));
    qint64 frames = 0;
    quint32 stream = 0;
    while (at < size) {
        const uchar *b = file.at(at, 4);
        if (!b)
            break;
        if (size - at == 128 && b[0] == 'T' && b[1] == 'A' && b[2] == 'G')
            break; // an ID3v1 tag ends the file
        const Frame frame = frameAt(file.header(at));
        // The first frame sets the stream that later ones must match. A failure before any frame
        // means no MP3 at all; a later one is reported with its byte offset.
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
