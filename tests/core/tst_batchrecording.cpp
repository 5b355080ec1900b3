/*
 * Checks runBatch with plain callbacks in place of a window and an encoder. Each row sets how many
 * books there are and during which book something happens; the recording callback notes each index
 * it gets and causes that event. The order of indexes and the returned count are then compared
 * with the row.
 */
#include "recorder/BatchRecording.h"

#include <QTest>

using namespace recorder;

class TestBatchRecording : public QObject
{
    Q_OBJECT
private slots:
    void batch_data()
    {
        QTest::addColumn<int>("books");
        QTest::addColumn<int>("encoderMissingAt"); // -1: never
        QTest::addColumn<int>("addedDuringBook");  // a book appended while this one records; -1: none
        QTest::addColumn<int>("closedDuringBook");  // the window is closed while this one records; -1: never
        QTest::addColumn<QList<int>>("recorded");
        QTest::newRow("empty list") << 0 << -1 << -1 << -1 << QList<int>{};
        QTest::newRow("all books") << 3 << -1 << -1 << -1 << QList<int>{0, 1, 2};
        QTest::newRow("missing encoder stops at once") << 3 << 0 << -1 << -1 << QList<int>{0};
        QTest::newRow("missing encoder later") << 4 << 2 << -1 << -1 << QList<int>{0, 1, 2};
        QTest::newRow("book added during the batch") << 2 << -1 << 1 << -1 << QList<int>{0, 1, 2};
        QTest::newRow("window closed during the second book") << 4 << -1 << -1 << 1 << QList<int>{0, 1};
    }
    void batch()
    {
        QFETCH(int, books);
        QFETCH(int, encoderMissingAt);
        QFETCH(int, addedDuringBook);
        QFETCH(int, closedDuringBook);
        QFETCH(QList<int>, recorded);
        int count = books;
        bool closed = false;
        QList<int> seen;
        // The count is a callback, so a change during the batch can be noticed: with 2 books and
        // one added during book 1, index 2 must be recorded too.
        const int handed = runBatch([&count] { return count; }, [&](int index) {
            seen << index;
            if (index == addedDuringBook)
                ++count;
            // Once set, it stays set. Closing during book 1 of 4 lets that book finish and leaves
            // {0, 1}.
            closed = closed || index == closedDuringBook;
            // True reports a missing encoder and ends the batch.
            return index == encoderMissingAt;
        }, [&closed] { return closed; });
        QCOMPARE(seen, recorded);
        // The book that met the missing encoder counts as handed over too.
        QCOMPARE(handed, int(recorded.size()));
    }
};

QTEST_GUILESS_MAIN(TestBatchRecording)
#include "tst_batchrecording.moc"
