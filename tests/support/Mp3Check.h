#pragma once
// What a test can learn of an MP3 that lame made: the first frame's header,
// and the number of samples lame decodes back out of it.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

namespace mp3check {

struct FrameHeader
{
    bool valid = false;
    int mpegVersion = 0;   // 1, 2 (or 25 for 2.5)
    int layer = 0;
    int bitrateKbps = 0;
    int sampleRate = 0;
    bool mono = false;
};

inline FrameHeader firstFrame(const QString &path)
{
    FrameHeader h;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    QByteArray b = f.read(64 * 1024);
    int at = 0;
    if (b.startsWith("ID3") && b.size() >= 10) // synchsafe size after a 10-byte header
        at = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    while (at + 4 <= b.size() && !(uchar(b[at]) == 0xFF && (uchar(b[at + 1]) & 0xE0) == 0xE0))
        ++at;
    if (at + 4 > b.size())
        return h;
    const uchar b1 = uchar(b[at + 1]), b2 = uchar(b[at + 2]), b3 = uchar(b[at + 3]);
    const int versionBits = (b1 >> 3) & 3;
    const int layerBits = (b1 >> 1) & 3;
    if (versionBits == 1 || layerBits != 1) // reserved version, or not layer III
        return h;
    h.mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    h.layer = 3;
    static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1};
    static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1};
    h.bitrateKbps = (h.mpegVersion == 1 ? v1 : v2)[b2 >> 4];
    static const int rates[] = {44100, 48000, 32000, 0};
    const int base = rates[(b2 >> 2) & 3];
    h.sampleRate = h.mpegVersion == 1 ? base : h.mpegVersion == 2 ? base / 2 : base / 4;
    h.mono = (b3 >> 6) == 3;
    h.valid = h.bitrateKbps > 0 && h.sampleRate > 0;
    return h;
}

// The 16-bit mono PCM that `lame --decode` gets out of the file; false when
// lame fails or says anything on its error output (a damaged stream).
inline bool decodePcm(const QString &mp3, QByteArray *pcm)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("decoded.wav"));
    QProcess lame;
    lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("--decode"), mp3, wav});
    if (!lame.waitForFinished(600000) || lame.exitCode() != 0
        || !lame.readAllStandardError().trimmed().isEmpty())
        return false;
    QFile f(wav);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (!head.startsWith("RIFF"))
        return false;
    // Walk the chunks to "data".
    while (true) {
        const QByteArray chunk = f.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("data")) {
            *pcm = f.read(qMin<qint64>(size, f.size() - f.pos()));
            return true;
        }
        f.seek(f.pos() + size);
    }
}

// Samples per channel that `lame --decode` gets out of the file; -1 on failure.
inline qint64 decodedSamples(const QString &mp3)
{
    QByteArray pcm;
    return decodePcm(mp3, &pcm) ? pcm.size() / 2 : -1;
}

// lame's decoder trims its own delay and padding by the tag it wrote, exactly
// at most bitrates; at the lowest it leaves up to two frames (of 576 samples
// at 22.05 kHz) of padding. A lost piece of the part is far more than that.
inline bool sameLength(qint64 decoded, qint64 written)
{
    return decoded >= written && decoded <= written + 2 * 576;
}

// The encoder's info frame (Xing "Info" with its LAME extension) at the
// start of a file without tags, as a player reads it.
struct InfoFrame
{
    bool valid = false;
    qint64 frames = 0; // after it
    qint64 bytes = 0;  // of the whole stream
    int delay = 0;
    int padding = 0;
    bool tagCrcMatches = false;
};

inline quint16 crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

inline InfoFrame infoFrame(const QString &path)
{
    InfoFrame info;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return info;
    const QByteArray b = f.read(1024);
    const qsizetype tag = qMax(b.indexOf("Info"), b.indexOf("Xing"));
    if (tag < 0 || tag > 40 || b.size() < tag + 156)
        return info;
    auto big = [&](qsizetype at, int n) {
        qint64 v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | quint8(b[at + i]);
        return v;
    };
    if ((big(tag + 4, 4) & 3) != 3 || !b.mid(tag + 120, 4).startsWith("LAME"))
        return info;
    info.frames = big(tag + 8, 4);
    info.bytes = big(tag + 12, 4);
    const qint64 dp = big(tag + 120 + 21, 3);
    info.delay = int(dp >> 12);
    info.padding = int(dp & 0xFFF);
    info.tagCrcMatches = crc16(b.first(tag + 120 + 34)) == quint16(big(tag + 120 + 34, 2));
    info.valid = true;
    return info;
}

// MPEG audio frames of a file without tags, from its start.
inline qint64 frameCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    qint64 at = 0, frames = 0;
    while (at + 4 <= b.size()) {
        const uchar b1 = uchar(b[at + 1]), b2 = uchar(b[at + 2]);
        if (uchar(b[at]) != 0xFF || (b1 & 0xE0) != 0xE0)
            return -1;
        const int version = (b1 >> 3) & 3;
        static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
        static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
        const int kbps = (version == 3 ? v1 : v2)[b2 >> 4];
        static const int rates[] = {44100, 48000, 32000, 0};
        const int hz = rates[(b2 >> 2) & 3] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
        if (kbps == 0 || hz == 0)
            return -1;
        at += (version == 3 ? 144 : 72) * kbps * 1000 / hz + ((b2 >> 1) & 1);
        ++frames;
    }
    return at == b.size() ? frames : -1;
}

} // namespace mp3check
