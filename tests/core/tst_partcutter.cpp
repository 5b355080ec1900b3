// The chapters a recording's parts carry, as the cutter finds them while
// the sentences are spoken.

#include "recorder/PartCutter.h"

#include <QTest>

using namespace recorder;

class TestPartCutter : public QObject
{
    Q_OBJECT
private slots:
    // Entries of a table of contents at one place are one chapter, whose
    // title is no longer than a document's details may be: a navigation of
    // many entries at one place makes neither many marks nor a huge tag.
    void entriesAtOnePlaceAreOneChapter_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two headings of one sentence") << 2 << u"Глава"_qs << u"Глава. Глава"_qs;
        QTest::newRow("100,000 entries") << 100000 << u"Глава"_qs
                                         << u"Глава. "_qs.repeated(kMaxInfoChars / 7).trimmed();
        QTest::newRow("one title longer than details may be")
            << 1 << u"Слово "_qs.repeated(1000) << u"Слово "_qs.repeated(kMaxInfoChars / 6).trimmed();
    }
    void entriesAtOnePlaceAreOneChapter()
    {
        QFETCH(int, entries);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QList<ContentsEntry> contents;
        for (int i = 0; i < entries; ++i)
            contents.append({title, 1, 20});
        PartCutter cutter(0, 1000, contents, false, u"Книга"_qs);
        cutter.startPart();
        sentences::Step step;
        step.kind = sentences::Step::Kind::Sentence;
        step.length = 15;
        step.spoken = u"Первые слова."_qs;
        QVERIFY(!cutter.breakBefore(step, 0));
        step.start = 16;
        step.length = 12;
        step.spoken = u"Глава. Текст."_qs;
        QVERIFY(!cutter.breakBefore(step, 2000));
        cutter.endPart(5000);
        QCOMPARE(cutter.parts().size(), 1);
        const QList<ChapterMark> marks = cutter.parts().first().marks;
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[0].title, u"Книга"_qs);
        QVERIFY(marks[1].title.size() <= kMaxInfoChars);
        QCOMPARE(marks[1].title, expected);
        QCOMPARE(marks[1].startMs, 2000);
        QCOMPARE(marks[1].endMs, 5000);
    }

    // The titles of the parts of a book of two chapters, each sentence
    // 600 samples long and a part ending after 1000.
    void partTitlesNameTheirChapter_data()
    {
        QTest::addColumn<qint64>("partSamples");
        QTest::addColumn<bool>("perChapter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parts of minutes: one inside a chapter names it")
            << qint64(1000) << false
            << u"Книга — часть 1 | Книга — часть 2. Глава первая. Утро | Книга — часть 3 | "
               "Книга — часть 4. Глава вторая"_qs;
        QTest::newRow("parts per chapter") << qint64(1000) << true
                                           << u"Книга | Глава первая. Утро — часть 1 | "
                                              "Глава первая. Утро — часть 2 | Глава вторая"_qs;
        QTest::newRow("one part") << qint64(0) << false << u"Книга"_qs;
    }
    void partTitlesNameTheirChapter()
    {
        QFETCH(qint64, partSamples);
        QFETCH(bool, perChapter);
        QFETCH(QString, expected);
        const QList<ContentsEntry> chapters{{u"Глава первая. Утро"_qs, 1, 20}, {u"Глава вторая"_qs, 1, 100}};
        PartCutter cutter(partSamples, 1000, chapters, perChapter, u"Книга"_qs);
        cutter.startPart();
        qint64 samples = 0;
        for (const int start : {0, 20, 31, 41, 51, 100, 111}) {
            sentences::Step step;
            step.kind = sentences::Step::Kind::Sentence;
            step.start = start;
            step.length = 9;
            step.spoken = u"Слово."_qs;
            if (cutter.breakBefore(step, samples)) {
                cutter.endPart(samples);
                cutter.startPart();
                samples = 0;
                QVERIFY(!cutter.breakBefore(step, samples));
            }
            samples += 600;
        }
        cutter.endPart(samples);
        QCOMPARE(partTitles(cutter.parts(), perChapter, u"Книга"_qs).join(u" | "_qs), expected);
    }
};

QTEST_GUILESS_MAIN(TestPartCutter)
#include "tst_partcutter.moc"
