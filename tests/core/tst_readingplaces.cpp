// The places kept by two windows open at once: each writes only what it
// changed, so neither loses the other's.

#include "reader/ReadingPlaces.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The clock moves on, so that what is kept next is kept later.
void afterThisMoment()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (QDateTime::currentDateTimeUtc() <= now) {
    }
}

} // namespace

class TestReadingPlaces : public QObject
{
    Q_OBJECT
    QTemporaryDir m_state;

private slots:
    void init()
    {
        QVERIFY(m_state.isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path()));
        QFile::remove(ReadingPlaces::folder() + QStringLiteral("/places.json"));
    }

    // Window one reads «Каштанка» and then «Дочка»; window two reads «Дочка»
    // later and «Онегин». Whichever saves first, the file keeps every book,
    // «Дочка» at its latest place, and the book read last.
    void twoWindowsKeepEachOthersPlaces_data()
    {
        QTest::addColumn<bool>("firstSavesFirst");
        QTest::newRow("first window saves first") << true;
        QTest::newRow("second window saves first") << false;
    }
    void twoWindowsKeepEachOthersPlaces()
    {
        QFETCH(bool, firstSavesFirst);
        ReadingPlaces one;
        ReadingPlaces two;
        one.load();
        two.load();
        one.keep(u"kashtanka"_qs, {100, u"/b/Каштанка.txt"_qs});
        one.keep(u"dochka"_qs, {200, u"/b/Дочка.txt"_qs});
        afterThisMoment();
        two.keep(u"dochka"_qs, {300, u"/b/Дочка.txt"_qs});
        afterThisMoment();
        two.keep(u"onegin"_qs, {400, u"/b/Онегин.txt"_qs});
        if (firstSavesFirst) {
            QVERIFY(one.save());
            QVERIFY(two.save());
        } else {
            QVERIFY(two.save());
            QVERIFY(one.save());
        }
        ReadingPlaces later;
        later.load();
        ReadingPlace place;
        QVERIFY(later.find(u"kashtanka"_qs, &place));
        QCOMPARE(place.position, 100);
        QVERIFY(later.find(u"dochka"_qs, &place));
        QCOMPARE(place.position, 300);
        QVERIFY(later.find(u"onegin"_qs, &place));
        QCOMPARE(place.position, 400);
        QVERIFY(later.last(&place));
        QCOMPARE(place.path, u"/b/Онегин.txt"_qs);
        // The window that saved last holds what the other saved.
        ReadingPlaces &lastSaved = firstSavesFirst ? two : one;
        QVERIFY(lastSaved.find(u"kashtanka"_qs, &place));
        QVERIFY(lastSaved.find(u"onegin"_qs, &place));
    }

    // A place the window did not change is written as the file has it.
    void unchangedPlacesAreNotWrittenBack()
    {
        ReadingPlaces one;
        one.load();
        one.keep(u"kashtanka"_qs, {100, u"/b/Каштанка.txt"_qs});
        QVERIFY(one.save());
        ReadingPlaces two;
        two.load();
        afterThisMoment();
        one.keep(u"kashtanka"_qs, {150, u"/b/Каштанка.txt"_qs});
        QVERIFY(one.save());
        two.keep(u"onegin"_qs, {400, u"/b/Онегин.txt"_qs});
        QVERIFY(two.save());
        ReadingPlaces later;
        later.load();
        ReadingPlace place;
        QVERIFY(later.find(u"kashtanka"_qs, &place));
        QCOMPARE(place.position, 150);
    }
};

QTEST_GUILESS_MAIN(TestReadingPlaces)
#include "tst_readingplaces.moc"
