// A part cut into stretches at the sentence ends its capture told of,
// encoded by several real lame processes at once and joined, is one MP3 that
// decodes cleanly to the audio it was given: the same length within a frame,
// silence where the speech paused, sound where it spoke, and the same bytes
// however many encoders there were.

#include "recorder/LameEncoder.h"
#include "recorder/StretchEncoder.h"
#include "support/Mp3Check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using namespace recorder;

namespace {

constexpr int kRate = 22050;

// Speech-like bursts of sound between pauses of digital silence.
QByteArray bursts(int count, int soundMs, int pauseMs)
{
    QByteArray pcm;
    auto add = [&](qint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        pcm.append(b, 2);
    };
    for (int k = 0; k < count; ++k) {
        const int n = soundMs * kRate / 1000;
        for (int i = 0; i < n; ++i)
            add(qint16(9000 * std::sin(i * (0.03 + 0.01 * k)) * std::sin(M_PI * i / n)));
        for (int i = 0; i < pauseMs * kRate / 1000; ++i)
            add(0);
    }
    return pcm;
}

double rms(const QByteArray &pcm, qint64 from, qint64 count)
{
    double sum = 0;
    qint64 n = 0;
    for (qint64 i = qMax<qint64>(0, from); i < from + count && 2 * i + 1 < pcm.size(); ++i, ++n) {
        const double v = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        sum += v * v;
    }
    return n ? std::sqrt(sum / n) : 0;
}

// The first sample at or after `from` that is clearly sound.
qint64 firstLoud(const QByteArray &pcm, qint64 from)
{
    for (qint64 i = qMax<qint64>(0, from); 2 * i + 1 < pcm.size(); ++i)
        if (qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + 2 * i))) > 2000)
            return i;
    return -1;
}

// Counts the stretches handed to the real encoder, and how many of them
// run at once.
class Counting : public Mp3Encoder
{
public:
    explicit Counting(std::shared_ptr<Mp3Encoder> inner) : m_inner(std::move(inner)) {}
    std::unique_ptr<EncodeJob> start(const EncodeTask &task) override
    {
        ++started;
        mostAtOnce = qMax(mostAtOnce, ++running);
        // Only the first stretch of a part keeps the encoder's info frame.
        plain = plain && task.plainFrames == (started > 1);
        return std::make_unique<Job>(m_inner->start(task), running);
    }
    int started = 0;
    int running = 0;
    int mostAtOnce = 0;
    bool plain = true;

private:
    class Job : public EncodeJob
    {
    public:
        Job(std::unique_ptr<EncodeJob> inner, int &running) : m_inner(std::move(inner)), m_running(running) {}
        ~Job() override { done(); }
        bool poll() override
        {
            if (!m_inner->poll())
                return false;
            done();
            return true;
        }
        QString failure() const override { return m_inner->failure(); }

    private:
        void done()
        {
            if (!m_done)
                --m_running;
            m_done = true;
        }
        std::unique_ptr<EncodeJob> m_inner;
        int &m_running;
        bool m_done = false;
    };
    std::shared_ptr<Mp3Encoder> m_inner;
};

// The bursts as a capture gives them: a sentence end after each pause.
EncodeTask taskFor(const QByteArray &pcm, const QString &mp3, qint64 sentenceBytes = 2 * (1300 + 400) * kRate / 1000)
{
    EncodeTask task;
    task.mp3Path = mp3;
    task.bitrate = QStringLiteral("64");
    task.sampleRate = kRate;
    task.input = std::make_shared<PcmPipe>(pcm.size() + 1);
    QString error;
    for (qint64 at = 0; at < pcm.size(); at += sentenceBytes) {
        task.input->writePcm(pcm.constData() + at, qMin(sentenceBytes, pcm.size() - at), &error);
        task.input->markSentenceEnd();
    }
    task.input->closePcm();
    return task;
}

QString encode(Mp3Encoder &encoder, EncodeTask task)
{
    int endNotices = 0;
    task.ended = [&endNotices] { ++endNotices; };
    auto job = encoder.start(task);
    // Nobody polls: the stretches move on by their encoders' notices and the
    // part says once, from the event loop, that it has ended.
    if (!QTest::qWaitFor([&] { return endNotices > 0; }, 120000))
        return QStringLiteral("timed out");
    QCoreApplication::processEvents();
    if (endNotices != 1 || !job->poll())
        return QStringLiteral("%1 end notices").arg(endNotices);
    return job->failure();
}


QString encode(Mp3Encoder &encoder, const QByteArray &pcm, const QString &mp3)
{
    return encode(encoder, taskFor(pcm, mp3));
}

} // namespace

class TestStretchEncoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_lame = findLame(QString());
        if (m_lame.isEmpty())
            QSKIP("lame is not installed");
    }

    void joinedPartDecodesToItsAudio_data()
    {
        QTest::addColumn<int>("encoders");
        QTest::addColumn<int>("stretchSeconds");
        QTest::addColumn<int>("minStretches");
        QTest::newRow("one stretch") << 2 << 60 << 1;
        // The second stretch waits while both encoders are busy.
        QTest::newRow("two at once, short stretches") << 2 << 2 << 4;
        QTest::newRow("an encoder for every stretch") << 12 << 1 << 8;
    }
    void joinedPartDecodesToItsAudio()
    {
        QFETCH(int, encoders);
        QFETCH(int, stretchSeconds);
        QFETCH(int, minStretches);
        const QByteArray pcm = bursts(10, 1300, 400);
        auto counting = std::make_shared<Counting>(std::make_shared<LameEncoder>(m_lame));
        StretchEncoder encoder(counting, {encoders, stretchSeconds});
        QTemporaryDir dir;
        const QString mp3 = dir.filePath(QStringLiteral("0001Tale.mp3"));
        QCOMPARE(encode(encoder, pcm, mp3), QString());
        QVERIFY2(counting->started >= minStretches, qPrintable(QString::number(counting->started)));
        QVERIFY(counting->mostAtOnce <= encoders);
        QVERIFY(counting->plain);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"0001Tale.mp3"_qs});

        QByteArray decoded;
        QVERIFY2(mp3check::decodePcm(mp3, &decoded), "lame cannot decode the joined part cleanly");
        const qint64 in = pcm.size() / 2;
        const qint64 out = decoded.size() / 2;
        // The info frame tells the decoder the encoder's delay and padding:
        // the part is as long as its speech, within one frame, whatever the
        // number of joins.
        QVERIFY2(out >= in && out <= in + 576,
                 qPrintable(u"%1 samples in, %2 out, %3 stretches"_qs.arg(in).arg(out).arg(counting->started)));
        // Its frame count, byte count and seek table are the part's.
        const mp3check::InfoFrame info = mp3check::infoFrame(mp3);
        QVERIFY(info.valid);
        QCOMPARE(info.frames, mp3check::frameCount(mp3) - 1);
        QCOMPARE(info.bytes, QFileInfo(mp3).size());
        QCOMPARE(info.delay, 576);
        QCOMPARE(info.frames * 576 - info.delay - info.padding, in);
        QVERIFY(info.tagCrcMatches);

        // Sound where it was spoken and silence (no click) in every pause,
        // wherever the joins fell.
        const qint64 delay = 0;
        const qint64 sound = 1300 * kRate / 1000, pause = 400 * kRate / 1000;
        for (int k = 0; k < 10; ++k) {
            const qint64 start = k * (sound + pause) + delay;
            QVERIFY2(rms(decoded, start + sound / 4, sound / 2) > 1000, qPrintable(u"burst %1"_qs.arg(k)));
            QVERIFY2(rms(decoded, start + sound + 80 * kRate / 1000, 200 * kRate / 1000) < 60,
                     qPrintable(u"pause after burst %1"_qs.arg(k)));
        }
    }

    // Where a part is cut depends on its speech and its sentence ends
    // alone: however many encoders there are, the part has the same bytes,
    // and every sentence is heard where it was spoken, within a frame. Some
    // sentences' pauses are shorter than what lame adds at a join.
    void sameBytesWhateverTheEncoders_data()
    {
        QTest::addColumn<int>("shortPauseMs");
        QTest::newRow("long pauses only") << 400;
        QTest::newRow("every other pause too short for a join") << 30;
    }
    void sameBytesWhateverTheEncoders()
    {
        QFETCH(int, shortPauseMs);
        EncodeTask task;
        task.bitrate = QStringLiteral("64");
        task.sampleRate = kRate;
        QByteArray pcm;
        QList<qint64> ends;
        for (int k = 0; k < 14; ++k) {
            pcm += bursts(1, 900, k % 2 ? 400 : shortPauseMs);
            ends << pcm.size();
        }
        QTemporaryDir dir;
        QList<QByteArray> made;
        for (const int encoders : {1, 4}) {
            StretchEncoder encoder(std::make_shared<LameEncoder>(m_lame), {encoders, 1});
            task.mp3Path = dir.filePath(u"%1.mp3"_qs.arg(encoders));
            task.input = std::make_shared<PcmPipe>(pcm.size() + 1);
            QString error;
            for (qsizetype k = 0, at = 0; k < ends.size(); at = ends[k++]) {
                task.input->writePcm(pcm.constData() + at, ends[k] - at, &error);
                task.input->markSentenceEnd();
            }
            task.input->closePcm();
            QCOMPARE(encode(encoder, task), QString());
            QFile file(task.mp3Path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            made << file.readAll();
            QByteArray decoded;
            QVERIFY(mp3check::decodePcm(task.mp3Path, &decoded));
            for (qsizetype k = 0, at = 0; k < ends.size(); at = ends[k++]) {
                const qint64 spoken = firstLoud(pcm, at / 2), heard = firstLoud(decoded, at / 2 - 576);
                QVERIFY2(qAbs(heard - spoken) <= 576,
                         qPrintable(u"sentence %1 heard at %2, spoken at %3"_qs.arg(k).arg(heard).arg(spoken)));
            }
        }
        QCOMPARE(made[0].size(), made[1].size());
        QVERIFY(made[0] == made[1]);
    }

    // Two parts in flight at once (one draining, one being spoken) share the
    // encoders: never more lame processes than the encoder has, and both
    // parts whole.
    void partsShareTheEncoders()
    {
        const QByteArray pcm = bursts(10, 1300, 400);
        auto counting = std::make_shared<Counting>(std::make_shared<LameEncoder>(m_lame));
        StretchEncoder encoder(counting, {3, 1});
        QTemporaryDir dir;
        const QStringList mp3s{dir.filePath(u"0001Tale.mp3"_qs), dir.filePath(u"0002Tale.mp3"_qs)};
        auto first = encoder.start(taskFor(pcm, mp3s[0]));
        auto second = encoder.start(taskFor(pcm, mp3s[1]));
        QVERIFY(QTest::qWaitFor([&] { return first->poll() && second->poll(); }, 120000));
        QCOMPARE(first->failure(), QString());
        QCOMPARE(second->failure(), QString());
        QVERIFY2(counting->mostAtOnce <= 3, qPrintable(QString::number(counting->mostAtOnce)));
        QVERIFY(counting->started >= 3);
        for (const QString &mp3 : mp3s) {
            QByteArray decoded;
            QVERIFY(mp3check::decodePcm(mp3, &decoded));
            QVERIFY(decoded.size() >= pcm.size() && decoded.size() <= pcm.size() + 2 * 3 * 576);
        }
    }

    void failingEncoderFailsThePartAndLeavesNothing()
    {
        StretchEncoder encoder(std::make_shared<LameEncoder>(QStringLiteral("/bin/false")), {2, 1});
        QTemporaryDir dir;
        const QString mp3 = dir.filePath(QStringLiteral("0001Tale.mp3"));
        QVERIFY(!encode(encoder, bursts(4, 1300, 400), mp3).isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{});
    }

private:
    QString m_lame;
};

QTEST_GUILESS_MAIN(TestStretchEncoder)
#include "tst_stretchencoder.moc"
