#include "recorder/StretchCutter.h"
#include "recorder/StretchEncoder.h"

#include <QTest>

#include <utility>

using namespace recorder;

namespace {

// Runs of equal samples: (count, value).
using Runs = QList<std::pair<int, int>>;

QByteArray pcmOf(const Runs &runs)
{
    QByteArray pcm;
    for (const auto &[count, value] : runs)
        for (int i = 0; i < count; ++i) {
            pcm.append(char(value & 0xFF));
            pcm.append(char((value >> 8) & 0xFF));
        }
    return pcm;
}

} // namespace

class TestStretchCutter : public QObject
{
    Q_OBJECT
private slots:
    // The stretches a part is cut into, in samples, fed in chunks as the
    // pipe hands them over; stretches of 1000 samples, pauses of 100, the
    // voice's rate (the encoder adds 1152 samples and pads to 576).
    void stretches_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<int>("chunkSamples");
        QTest::addColumn<int>("busyChunks"); // no encoder is free for the first chunks
        QTest::addColumn<QList<int>>("stretches");
        struct Row
        {
            const char *name;
            Runs runs;
            int chunkSamples;
            int busyChunks;
            QList<int> stretches;
        };
        const int loud = 1000;
        const Row rows[] = {
            {"no pause: one stretch", {{5000, loud}}, 4096, 0, {5000}},
            {"short part", {{10, loud}}, 4096, 0, {10}},
            {"empty part", {}, 4096, 0, {0}},
            // Cut once the pause is long enough; the next stretch loses the
            // silence the encoder adds (1580 samples), here the rest of the pause.
            {"cut in the first pause after the length", {{1200, loud}, {150, 0}, {800, loud}}, 4096, 0, {1300, 800}},
            {"same, one sample at a time", {{1200, loud}, {150, 0}, {800, loud}}, 1, 0, {1300, 800}},
            {"same, odd chunks", {{1200, loud}, {150, 0}, {800, loud}}, 7, 0, {1300, 800}},
            {"a pause before the length does not cut", {{500, loud}, {200, 0}, {2000, loud}}, 4096, 0, {2700}},
            {"a pause too short does not cut", {{1200, loud}, {99, 0}, {800, loud}}, 4096, 0, {2099}},
            {"dither counts as silence", {{1200, loud}, {150, -64}, {800, loud}}, 4096, 0, {1300, 800}},
            {"quiet sound is no pause", {{1200, loud}, {150, 65}, {800, loud}}, 4096, 0, {2150}},
            // A pause that began before the stretch's length is seen whole.
            {"pause across the length", {{850, loud}, {300, 0}, {100, loud}}, 4096, 0, {1000, 100}},
            {"pause from before the look", {{700, loud}, {400, 0}, {100, loud}}, 4096, 0, {1000, 100}},
            {"pause from before the look, small chunks", {{700, loud}, {400, 0}, {100, loud}}, 64, 0, {1000, 100}},
            // While every encoder is busy the stretch grows to the next pause.
            {"busy encoders", {{1200, loud}, {150, 0}, {1000, loud}, {150, 0}, {100, loud}}, 100, 14, {2450, 100}},
            // A long pause: the drop ends within it, and it holds further cuts.
            {"long pause", {{1200, loud}, {8000, 0}, {10, loud}}, 4096, 0, {1300, 1000, 1000, 1000, 10}},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.runs << row.chunkSamples << row.busyChunks << row.stretches;
    }
    void stretches()
    {
        QFETCH(Runs, runs);
        QFETCH(int, chunkSamples);
        QFETCH(int, busyChunks);
        QFETCH(QList<int>, stretches);
        const QByteArray pcm = pcmOf(runs);
        StretchCutter cutter(1000, 100, 22050);
        QList<int> made{0};
        qint64 at = 0;
        for (int chunk = 0; at < pcm.size(); ++chunk) {
            const QByteArrayView view = QByteArrayView(pcm).sliced(at, qMin<qint64>(2 * chunkSamples, pcm.size() - at));
            qint64 pos = 0;
            while (pos < view.size()) {
                const StretchCutter::Span span = cutter.next(view.sliced(pos), chunk >= busyChunks);
                QVERIFY(span.from <= span.to);
                made.last() += int((span.to - span.from) / 2);
                pos += span.to;
                if (span.cut)
                    made << 0;
                else
                    QCOMPARE(pos, view.size());
            }
            at += view.size();
        }
        QCOMPARE(made, stretches);
    }

    // What lame adds around a stretch: its delay and flush, then padding.
    void addedSamples_data()
    {
        QTest::addColumn<qint64>("samples");
        QTest::addColumn<int>("rate");
        QTest::addColumn<qint64>("added");
        QTest::newRow("22050 Hz, 1300") << qint64(1300) << 22050 << qint64(1580);
        QTest::newRow("22050 Hz, whole frames") << qint64(576 * 10) << 22050 << qint64(1152);
        QTest::newRow("44100 Hz, 1000") << qint64(1000) << 44100 << qint64(1304);
    }
    void addedSamples()
    {
        QFETCH(qint64, samples);
        QFETCH(int, rate);
        QFETCH(qint64, added);
        QCOMPARE(StretchEncoder::addedSamples(samples, rate), added);
    }
};

QTEST_GUILESS_MAIN(TestStretchCutter)
#include "tst_stretchcutter.moc"
