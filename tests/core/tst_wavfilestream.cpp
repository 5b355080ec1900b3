/*
 * Writes known samples through WavFileStream and reads the file back from disk, checking the
 * header field by field and the PCM byte by byte. A stream is opened, then takes begin, write and
 * end for each piece of speech, and Close completes the file. The sample rate belongs to the file:
 * the first begin settles it and the next Open frees it. Other tests follow a file while it grows,
 * force failures, and use a small size limit to reach the point where the header can no longer
 * tell the true length.
 */
#include "speech/WavFileStream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <vector>

namespace {

// Reads at a byte offset without a bounds check, so the array must reach at least four bytes past
// it.
quint32 le32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

std::vector<qint16> ramp(int count)
{
    std::vector<qint16> s(static_cast<size_t>(count));
    // Neighbouring samples differ, so a lost or swapped one shows. From i = 5110 the value, 32770,
    // no longer fits 16 bits; only the row of 50000 samples gets there, and it checks sizes alone.
    for (int i = 0; i < count; ++i)
        s[size_t(i)] = qint16(i * 7 - 3000);
    return s;
}

} // namespace

class TestWavFileStream : public QObject
{
    Q_OBJECT
private slots:
    void headerAndData_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QList<int>>("writes");
        // With no writes begin is not called, so no rate is ever given and the header must carry
        // the default one.
        QTest::newRow("no speech") << 0 << QList<int>{};
        QTest::newRow("one write") << 22050 << QList<int>{1000};
        QTest::newRow("several writes") << 16000 << QList<int>{1, 250, 4096};
    }
    void headerAndData()
    {
        QFETCH(int, rate);
        QFETCH(QList<int>, writes);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"part.wav"_qs);
        WavFileStream stream;
        QString error;
        QVERIFY2(stream.Open(path, &error), qPrintable(error));
        QByteArray expected;
        // Every count is a begin, write and end of its own at the same rate; the pieces must join
        // into one run of data.
        for (int count : writes) {
            QVERIFY(stream.begin(rate, &error));
            const auto samples = ramp(count);
            QVERIFY(stream.write(samples.data(), count));
            std::atomic<bool> cancel{false};
            stream.end(cancel);
            for (qint16 s : samples) {
                char le[2];
                // The expected bytes are made little-endian explicitly, as WAV wants them,
                // whatever the byte order of the machine.
                qToLittleEndian<qint16>(s, le);
                expected.append(le, 2);
            }
        }
        QCOMPARE(stream.dataBytes(), qint64(expected.size()));
        stream.Close();
        QVERIFY(stream.progress()->closed);
        QVERIFY(!stream.sizesSaturated());

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QCOMPARE(all.size(), 44 + expected.size());
        QCOMPARE(all.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out its own first 8 bytes: 1000 samples are 2000 bytes of data,
        // 2036 here and 2044 on disk.
        QCOMPARE(le32(all, 4), quint32(36 + expected.size()));
        QCOMPARE(all.mid(8, 8), QByteArray("WAVEfmt "));
        // Format 1 is plain PCM. The fields after it are one channel, the rate, two bytes a sample
        // and 16 bits.
        QCOMPARE(le16(all, 20), quint16(1));
        QCOMPARE(le16(all, 22), quint16(1));
        const int fileRate = rate ? rate : WavFileStream::kDefaultSampleRate;
        QCOMPARE(le32(all, 24), quint32(fileRate));
        QCOMPARE(le32(all, 28), quint32(fileRate * 2));
        QCOMPARE(le16(all, 34), quint16(16));
        QCOMPARE(all.mid(36, 4), QByteArray("data"));
        QCOMPARE(le32(all, 40), quint32(expected.size()));
        QCOMPARE(all.mid(44), expected);
    }

    // PCM is on disk and counted as soon as write returns, so a reader can
    // follow the file while it grows.
    void growingFileIsReadable()
    {
        QTemporaryDir dir;
        WavFileStream stream;
        QVERIFY(stream.Open(dir.filePath(u"g.wav"_qs), nullptr));
        QVERIFY(stream.begin(22050, nullptr));
        const auto samples = ramp(300);
        QVERIFY(stream.write(samples.data(), 300));
        const auto progress = stream.progress();
        QCOMPARE(progress->bytes.load(), 600);
        QVERIFY(!progress->closed);
        // A second handle reads the file while the stream still has it open, so the sizes below
        // are those on disk before Close.
        QFile f(stream.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.size(), 44 + 600);
        f.seek(PcmProgress::dataOffset);
        QCOMPARE(qFromLittleEndian<qint16>(f.read(2).constData()), samples[0]);
    }

    void rateIsFixedPerFile()
    {
        QTemporaryDir dir;
        WavFileStream stream;
        QString error;
        // Before Open there is no file to write to, so begin must fail and say why.
        QVERIFY(!stream.begin(22050, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(stream.Open(dir.filePath(u"r.wav"_qs), &error));
        QVERIFY(stream.begin(22050, &error));
        QVERIFY(stream.begin(22050, &error));
        // Cleared so that the rate looked for below can only come from the refusal.
        error.clear();
        QVERIFY(!stream.begin(16000, &error));
        QVERIFY(error.contains(u"22050"_qs));
        // A new file takes a new rate.
        QVERIFY(stream.Open(dir.filePath(u"r2.wav"_qs), &error));
        QVERIFY(stream.begin(16000, &error));
        QCOMPARE(stream.sampleRate(), 16000);
    }

    void openOverwritesAndReportsFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"o.wav"_qs);
        {
            // The inner block closes this handle, which puts the 5000 bytes on disk before the
            // stream opens the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'x'));
        }
        WavFileStream stream;
        QVERIFY(stream.Open(path, nullptr));
        stream.Close();
        // Just a header is left; without truncation the old 5000 bytes would remain.
        QCOMPARE(QFile(path).size(), 44);

        QString error;
        QVERIFY(!stream.Open(dir.filePath(u"missing/dir/x.wav"_qs), &error));
        QVERIFY(!error.isEmpty());
        const qint16 s = 1;
        // After a failed Open the stream must refuse samples.
        QVERIFY(!stream.write(&s, 1));
    }

    // Past what a header can describe the sizes saturate; every byte of PCM
    // is still written after the header.
    void oversizeSaturates_data()
    {
        // The limit is in bytes of PCM, two a sample: 1000 samples just fit 2000, and 1001 make
        // 2002. A small one spares the test a file of 4 GB.
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("saturated");
        QTest::newRow("at the limit") << qint64(2000) << 1000 << false;
        QTest::newRow("one sample past") << qint64(2000) << 1001 << true;
        QTest::newRow("far past") << qint64(10) << 50000 << true;
    }
    void oversizeSaturates()
    {
        QFETCH(qint64, limit);
        QFETCH(int, samples);
        QFETCH(bool, saturated);
        QTemporaryDir dir;
        WavFileStream stream(limit);
        QVERIFY(stream.Open(dir.filePath(u"big.wav"_qs), nullptr));
        QVERIFY(stream.begin(22050, nullptr));
        const auto s = ramp(samples);
        QVERIFY(stream.write(s.data(), samples));
        stream.Close();
        QCOMPARE(stream.sizesSaturated(), saturated);
        QFile f(stream.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray head = f.read(44);
        QCOMPARE(f.size(), 44 + 2 * qint64(samples));
        // Both size fields saturate together, though the data field alone could still hold the
        // number.
        QCOMPARE(le32(head, 4), saturated ? 0xFFFFFFFFu : quint32(36 + 2 * samples));
        QCOMPARE(le32(head, 40), saturated ? 0xFFFFFFFFu : quint32(2 * samples));
    }

    void defaultLimitIsWhatAHeaderHolds()
    {
        // The RIFF size counts 36 bytes more than the data, so it fills up first and sets the
        // limit.
        QCOMPARE(WavFileStream::kHeaderDataLimit + 36, qint64(0xFFFFFFFFu));
    }
};

QTEST_GUILESS_MAIN(TestWavFileStream)
#include "tst_wavfilestream.moc"
