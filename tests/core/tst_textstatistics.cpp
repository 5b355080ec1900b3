/*
 * Checks the figures shown about a text: its length in characters, the minutes it takes to hear,
 * and the captions that present them. The minutes come from a fixed 850 characters a minute, or
 * from a voice's own pace, which is its characters per second times its speed at the chosen rate.
 * The length counts a line break as two characters, and that feeds into the minutes.
 */
#include "speech/EspeakEngine.h"
#include "text/TextStatistics.h"

#include <QTest>

#include <cmath>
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
        // Only full minutes count: 849 characters give 0 and 1699 still give 1.
        QTest::newRow("850") << qint64(850) << 1;
        QTest::newRow("1699") << qint64(1699) << 1;
        QTest::newRow("1700") << qint64(1700) << 2;
        // 2 to the power 42 over 850 is about 5.2 billion minutes, more than an int holds, so the
        // result stops at the largest int.
        QTest::newRow("clamped to 32 bits") << (qint64(1) << 42) << std::numeric_limits<int>::max();
    }
    void listeningMinutes()
    {
        QFETCH(qint64, characters);
        QFETCH(int, minutes);
        QCOMPARE(textstats::listeningMinutes(characters), minutes);
    }

    // At the pace of the voice chosen: «Каштанка» (37,792 characters) is
    // 36 minutes in the Russian espeak-ng voice, not the 44 of 850 a minute.
    void listeningMinutesOfTheVoice_data()
    {
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("minutes");
        QTest::newRow("Каштанка, rate 0") << qint64(37792) << 0 << 36;
        QTest::newRow("Каштанка, rate 10") << qint64(37792) << 10 << 12;
        QTest::newRow("Каштанка, rate -10") << qint64(37792) << -10 << 156;
        // Rate 3 lies between two measured points, so this row also passes through the
        // interpolation tested below.
        QTest::newRow("between measured rates") << qint64(37792) << 3 << 27;
    }
    void listeningMinutesOfTheVoice()
    {
        QFETCH(qint64, characters);
        QFETCH(int, rate);
        QFETCH(int, minutes);
        EspeakEngine engine;
        // speedAt() gives a factor, with 1.0 as the normal pace, so it multiplies the characters
        // per second.
        const double perSecond = engine.capabilities().charactersPerSecond * speedAt(engine.capabilities(), rate);
        QCOMPARE(textstats::listeningMinutes(characters, perSecond), minutes);
    }

    // Between the measured rates the speed changes by an even ratio.
    void speedBetweenMeasuredRates_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("speed");
        QTest::newRow("-10") << -10 << 0.25;
        // The five speeds belong to rates -10, -5, 0, 5 and 10. Rate -8 is two fifths of the way
        // from 0.25 to 0.5, a ratio of 2, which gives about 0.330; a straight line would give
        // 0.35.
        QTest::newRow("-8") << -8 << 0.25 * std::pow(2.0, 0.4);
        QTest::newRow("0") << 0 << 1.0;
        QTest::newRow("5") << 5 << 1.5;
        QTest::newRow("7") << 7 << 1.5 * std::pow(2.0, 0.4);
        QTest::newRow("10") << 10 << 3.0;
        // A rate past the end takes the last measured speed and is not extrapolated.
        QTest::newRow("beyond the bar") << 30 << 3.0;
    }
    void speedBetweenMeasuredRates()
    {
        QFETCH(int, rate);
        QFETCH(double, speed);
        EngineCapabilities c;
        c.measuredSpeeds = {0.25, 0.5, 1.0, 1.5, 3.0};
        // The powers are not exact in floating point, hence a tolerance.
        QVERIFY2(std::abs(speedAt(c, rate) - speed) < 1e-9, qPrintable(QString::number(speedAt(c, rate))));
    }

    void characterCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("count");
        QTest::newRow("empty") << QString() << qint64(0);
        // Four letters and one break counted as two make 6.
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
        // The break decides the result: 1698 letters and 2 for the break are 1700, two full
        // minutes. Counted as one character it would leave 1699, and the caption would say 1.
        QCOMPARE(textstats::minutesCaption(textstats::listeningMinutes(
                     textstats::characterCount(QString(1698, u'a') + u"\n"_qs))),
                 u"Примерное время звучания, мин 2"_qs);
    }
};

QTEST_GUILESS_MAIN(TestTextStatistics)
#include "tst_textstatistics.moc"
