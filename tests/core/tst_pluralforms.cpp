/*
 * Checks that plural::counted puts a number together with the Russian word form it calls for, one
 * data row to a number.
 */
#include "text/PluralForms.h"

#include <QTest>

class TestPluralForms : public QObject
{
    Q_OBJECT
private slots:
    void countedParts_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("said");
        // The last two digits decide before the last one does: 11, 12, 14, 111 and 112 take the
        // third form, while 21, 22, 101 and 1004 go by their last digit.
        const QList<std::pair<qint64, const char16_t *>> rows{
            {0, u"0 частей"},     {1, u"1 часть"},      {2, u"2 части"},     {4, u"4 части"},
            {5, u"5 частей"},     {11, u"11 частей"},   {12, u"12 частей"},  {14, u"14 частей"},
            {21, u"21 часть"},    {22, u"22 части"},    {41, u"41 часть"},   {100, u"100 частей"},
            {101, u"101 часть"},  {111, u"111 частей"}, {112, u"112 частей"}, {1004, u"1004 части"},
        };
        for (const auto &[number, said] : rows)
            QTest::addRow("%lld", number) << number << QString::fromUtf16(said);
    }
    void countedParts()
    {
        QFETCH(qint64, number);
        QFETCH(QString, said);
        QCOMPARE(plural::counted(number, u"часть", u"части", u"частей"), said);
    }
};

QTEST_APPLESS_MAIN(TestPluralForms)
#include "tst_pluralforms.moc"
