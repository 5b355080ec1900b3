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
    // The stretches a part is cut into, in samples written to each (the
    // silence put in front of a stretch counted), fed in chunks as the pipe
    // hands them over; stretches of 1000 samples at the voice's rate (lame
    // adds 1152 samples and pads to 576). Every cut is at a sentence end,
    // and the joined frames end where the speech after it began.
    void stretches_data()
    {
        QTest::addColumn<Runs>("runs");
        QTest::addColumn<QList<qint64>>("marks"); // sentence ends, in samples
        QTest::addColumn<int>("chunkSamples");
        QTest::addColumn<QList<int>>("stretches");
        QTest::addColumn<qint64>("owed");
        struct Row
        {
            const char *name;
            Runs runs;
            QList<qint64> marks;
            int chunkSamples;
            QList<int> stretches;
            qint64 owed = 0;
        };
        const int loud = 1000;
        const Row rows[] = {
            {"no sentence end: one stretch", {{5000, loud}}, {}, 4096, {5000}},
            {"empty part", {}, {}, 4096, {0}},
            // 4200 samples up to the cut: 4032 decoded (a whole number of
            // frames, lame's 1152 in them), then 168 of silence.
            {"cut at the first sentence end after the length", {{1200, loud}, {3000, 0}, {800, loud}}, {4200}, 4096,
             {2880, 968}},
            {"same, one sample at a time", {{1200, loud}, {3000, 0}, {800, loud}}, {4200}, 1, {2880, 968}},
            {"same, odd chunks", {{1200, loud}, {3000, 0}, {800, loud}}, {4200}, 7, {2880, 968}},
            {"a pause is no cut without a sentence end", {{1200, loud}, {3000, 0}, {800, loud}}, {}, 4096, {5000}},
            {"a sentence end before the length does not cut",
             {{300, loud}, {100, 0}, {3000, loud}, {2000, 0}, {500, loud}}, {400, 5400}, 4096, {4032, 716}},
            {"the last sentence end cuts nothing", {{1200, loud}, {3000, 0}}, {4200}, 4096, {4200}},
            {"a pause too short for a join is passed over",
             {{1200, loud}, {100, 0}, {1000, loud}, {3000, 0}, {500, loud}}, {1300, 5300}, 4096, {4032, 616}},
            {"dither counts as silence", {{1200, loud}, {3000, -64}, {800, loud}}, {4200}, 4096, {2880, 968}},
            {"quiet sound is no pause", {{1200, loud}, {700, 65}, {800, loud}}, {1900}, 4096, {2700}},
            // Twice the length: cut all the same; what the pause could not
            // give is owed.
            {"twice the length cuts at a short pause", {{2100, loud}, {100, 0}, {700, loud}}, {2200}, 4096,
             {2100, 700}, 1256},
            {"owed silence is dropped from the next pause", {{2100, loud}, {100, 0}, {2000, 0}, {700, loud}}, {2200},
             4096, {2100, 744 + 700}},
            // Only the end of a long pause is held back from the encoder.
            {"long pause", {{1200, loud}, {30000, 0}, {500, loud}}, {31200}, 4096, {29952, 596}},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.runs << row.marks << row.chunkSamples << row.stretches << row.owed;
    }
    void stretches()
    {
        QFETCH(Runs, runs);
        QFETCH(QList<qint64>, marks);
        QFETCH(int, chunkSamples);
        QFETCH(QList<int>, stretches);
        QFETCH(qint64, owed);
        const QByteArray pcm = pcmOf(runs);
        std::vector<qint64> ends;
        for (const qint64 mark : marks)
            ends.push_back(2 * mark);
        StretchCutter cutter(1000, 22050);
        QList<int> made{0};
        QByteArray pending; // as the encoder keeps it: from the first byte not done with
        qint64 base = 0;
        qint64 held = 0;
        for (qint64 at = 0; at < pcm.size() || made == QList<int>{0};) {
            const qint64 size = qMin<qint64>(2 * chunkSamples, pcm.size() - at);
            pending += pcm.mid(at, size);
            at += size;
            const bool last = at == pcm.size();
            for (;;) {
                const StretchCutter::Span span = cutter.next(pending, base, ends, last);
                QVERIFY(span.from <= span.to && span.to <= span.next && span.next <= base + pending.size());
                made.last() += int(span.silence + (span.to - span.from) / 2);
                pending.remove(0, span.next - base);
                base = span.next;
                held = qMax<qint64>(held, pending.size());
                if (!span.cut)
                    break;
                made << 0;
            }
            if (last) {
                QCOMPARE(pending.size(), 0);
                break;
            }
        }
        QCOMPARE(made, stretches);
        QCOMPARE(cutter.owed(), owed);
        QVERIFY2(held <= 2 * 11025 + 2 * chunkSamples, qPrintable(QString::number(held)));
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
