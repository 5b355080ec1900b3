// Whether an encoder's output is an MP3 a player decodes: frame headers
// chained from start to end, built here byte by byte.

#include "recorder/Mp3Frames.h"

#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// One MPEG-2 layer III frame, 22,050 Hz, mono, at kbps (64: 208 bytes).
QByteArray frame(int bitrateIndex = 8, int rateIndex = 0)
{
    // Index 0 has no frame length of its own here: it would give an empty array, and the header
    // writes below need at least four bytes.
    static const int kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[] = {22050, 24000, 16000};
    // Integer division drops the fraction, as a frame without the padding byte does: 72 * 64000 /
    // 22050 gives 208, index 4 (32 kbps) gives 104, and 64 kbps at 24,000 Hz gives 192.
    QByteArray f(72 * kbps[bitrateIndex] * 1000 / rates[rateIndex], '\0');
    f[0] = char(0xFF);
    f[1] = char(0xF3);
    f[2] = char(bitrateIndex << 4 | rateIndex << 2);
    f[3] = char(0xC4);
    return f;
}

QByteArray frames(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += frame(i % 2 ? 8 : 4);
    return out;
}

QByteArray id3v2(int bodyBytes)
{
    // The length is passed because the literal holds zero bytes, at the first of which the array
    // would otherwise end.
    QByteArray tag("ID3\x04\x00\x00", 6);
    tag += char(0);
    tag += char(0);
    // The tag's size is written with seven bits to a byte: 300 becomes 2 and 44 (2 * 128 + 44).
    // Only the two low bytes are filled, so bodyBytes must stay below 16384.
    tag += char(bodyBytes >> 7 & 0x7F);
    tag += char(bodyBytes & 0x7F);
    return tag + QByteArray(bodyBytes, '\0');
}

QByteArray randomBytes(int count)
{
    QByteArray out;
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    quint32 x = 12345;
    for (int i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the byte is taken from
        // higher up.
        out += char(x >> 16);
    }
    return out;
}

} // namespace

class TestMp3Frames : public QObject
{
    Q_OBJECT

private slots:
    void check_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem"); // empty: a good MP3
        QTest::addColumn<qint64>("frameCount");
        QTest::newRow("frames of two bit rates") << frames(20) << QString() << qint64(20);
        QTest::newRow("one frame") << frames(1) << QString() << qint64(1);
        QTest::newRow("behind an ID3v2 tag") << id3v2(300) + frames(5) << QString() << qint64(-1);
        QTest::newRow("ID3v1 tag at the end") << frames(5) + "TAG" + QByteArray(125, ' ') << QString() << qint64(-1);
        QTest::newRow("empty") << QByteArray() << u"не MP3"_qs << qint64(0);
        QTest::newRow("random bytes") << randomBytes(20000) << u"не MP3"_qs << qint64(-1);
        QTest::newRow("a tag and nothing else") << id3v2(300) << u"не MP3"_qs << qint64(-1);
        // The five frames alternate 104 and 208 bytes, so the garbage starts at 3 * 104 + 2 * 208
        // = 728.
        QTest::newRow("garbage after frames") << frames(5) + randomBytes(500) << u"повреждённый MP3 (байт 728)"_qs << qint64(-1);
        QTest::newRow("last frame cut short") << frames(5).chopped(7) << u"повреждённый MP3"_qs << qint64(-1);
        // The frame count still comes to 4: the changed sample rate is a matter for mp3Problem()
        // alone.
        QTest::newRow("rate changes") << frames(3) + frame(8, 1) << u"повреждённый MP3"_qs << qint64(4);
        QTest::newRow("junk before the first frame") << "junk" + frames(5) << u"не MP3"_qs << qint64(-1);
    }

    void check()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QFETCH(qint64, frameCount); // of a file of frames alone, -1 for anything else
        QTemporaryDir dir;
        const QString path = dir.filePath(u"part.mp3"_qs);
        QVERIFY(testfiles::write(path, bytes));
        const QString found = recorder::mp3Problem(path);
        if (problem.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found));
        else
            QVERIFY2(found.contains(problem), qPrintable(found));
        QCOMPARE(recorder::frameCount(path), frameCount);
    }

    // The check value the encoder's info frame carries (CRC-16/ARC), also
    // when it is taken over a file in pieces.
    void crc16()
    {
        QCOMPARE(recorder::crc16("123456789"), quint16(0xBB3D));
        // The first piece's result is the start value for the second.
        QCOMPARE(recorder::crc16("56789", recorder::crc16("1234")), quint16(0xBB3D));
        QCOMPARE(recorder::crc16(""), quint16(0));
    }
};

QTEST_GUILESS_MAIN(TestMp3Frames)
#include "tst_mp3frames.moc"
