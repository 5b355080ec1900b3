#include "text/TextStatistics.h"

#include <QTest>

#include <limits>

class TestTextStatistics : public QObject
{
    Q_OBJECT
private slots:
    void listeningMinutes_data()
    {
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<int>("minutes");
        QTest::newRow("empty") << qint64(0) << 0;
        QTest::newRow("849") << qint64(849) << 0;
        QTest::newRow("850") << qint64(850) << 1;
        QTest::newRow("1699") << qint64(1699) << 1;
        QTest::newRow("1700") << qint64(1700) << 2;
        QTest::newRow("clamped to 32 bits") << (qint64(1) << 42) << std::numeric_limits<int>::max();
    }
    void listeningMinutes()
    {
        QFETCH(qint64, characters);
        QFETCH(int, minutes);
        QCOMPARE(textstats::listeningMinutes(characters), minutes);
    }

    void characterCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("two lines of two") << u"аб\nвг"_qs << qint64(6);
        QTest::newRow("line break alone") << u"\n"_qs << qint64(2);
        QTest::newRow("trailing break") << u"абв\n\n"_qs << qint64(7);
        QTest::newRow("849 with breaks") << (QString(845, u'я') + u"\n\n"_qs) << qint64(849);
    }
    void characterCount()
    {
        QFETCH(QString, text);
        QFETCH(qint64, count);
        QCOMPARE(textstats::characterCount(text), count);
    }

    void captions()
    {
        QCOMPARE(textstats::charactersCaption(1234567), u"Символов 1234567"_qs);
        QCOMPARE(textstats::minutesCaption(0), u"Примерное время звучания, мин 0"_qs);
        QCOMPARE(textstats::minutesCaption(2),
                 u"Примерное время звучания, мин 2"_qs);
        QCOMPARE(textstats::minutesCaption(textstats::listeningMinutes(
                     textstats::characterCount(QString(1698, u'a') + u"\n"_qs))),
                 u"Примерное время звучания, мин 2"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTextStatistics)
#include "tst_textstatistics.moc"
