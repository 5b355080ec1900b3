/*
 * Checks the list operations on dictionary lines: marking and removing repeated words, finding an
 * entry, sorting, and inserting in order. Lines are cp1251 bytes, but their order is that of a
 * Russian collator, passed in by the caller. Repeats and search work on the word that the split
 * yields, so lines without a colon are passed over there.
 */
#include "dictionary/DictionaryEntry.h"
#include "dictionary/DictionaryList.h"
#include "text/Cp1251.h"

#include <QCollator>
#include <QLocale>
#include <QTest>

using namespace dictionary;

namespace {

QByteArray entry(QStringView word, QStringView pronunciation = u"x")
{
    return cp1251::encode(ComposeDictionaryEntry(word, pronunciation));
}

// The locale is fixed so that the order does not depend on the machine's settings. Case
// sensitivity keeps Дом and дом distinct to the collator.
QCollator russian()
{
    QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
}

} // namespace

class TestDictionaryList : public QObject
{
    Q_OBJECT
private slots:
    void repeatedWords_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<qsizetype>>("marked");
        QTest::newRow("first of each word stays")
            << QList<QByteArray>{entry(u"дом", u"1"), entry(u"кот"), entry(u"дом", u"2"),
                                 entry(u"кот"), entry(u"дом", u"3")}
            << QList<qsizetype>{2, 3, 4};
        QTest::newRow("case differs: both stay")
            << QList<QByteArray>{entry(u"Дом"), entry(u"дом")} << QList<qsizetype>{};
        // Only index 6 is marked: it repeats the entry at 4, while the plain "a" at 5 has no colon
        // and does not count as a word.
        QTest::newRow("lines without colon neither go nor count")
            << QList<QByteArray>{"plain", "plain", "", "", entry(u"a"), "a", entry(u"a")}
            << QList<qsizetype>{6};
        // Words are what the split gives: no space before the colon cuts a letter.
        QTest::newRow("positional word")
            << QList<QByteArray>{"abcd :\t<1> /i", "abcde:\t<2> /i", "abc :<3>"}
            << QList<qsizetype>{1};
        // All three words are empty, because "b:" loses its only letter to the cut before the
        // colon. The first stays and the other two are marked.
        QTest::newRow("empty words") << QList<QByteArray>{":a", "b:", ":"} << QList<qsizetype>{1, 2};
        QTest::newRow("empty list") << QList<QByteArray>{} << QList<qsizetype>{};
    }
    void repeatedWords()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<qsizetype>, marked);
        QCOMPARE(repeatedWordLines(lines), marked);
        // Building the expected list from the marked indices ties the two functions together:
        // removal must drop exactly the lines that marking reports.
        QList<QByteArray> expected;
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!marked.contains(i))
                expected.append(lines[i]);
        QCOMPARE(removeRepeatedWords(lines), expected);
    }

    void find_data()
    {
        const QList<QByteArray> sorted{"no colon", entry(u"арбуз"), entry(u"бочка"), entry(u"Бочка"),
                                       entry(u"ёж"), entry(u"яма")};
        const QList<QByteArray> unsorted{entry(u"яма"), "zzz", entry(u"арбуз"), entry(u"кот")};
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QString>("word");
        QTest::addColumn<qsizetype>("index");
        QTest::newRow("sorted: exact") << sorted << u"бочка"_qs << qsizetype(2);
        // The result is the first entry whose word is not less than the search, so в, which has no
        // entry, lands on ёж at index 4.
        QTest::newRow("sorted: between") << sorted << u"в"_qs << qsizetype(4);
        QTest::newRow("sorted: case significant") << sorted << u"Бочка"_qs << qsizetype(3);
        // By cp1251 bytes ё is 0xB8 and е is 0xE5, so a byte comparison would pass over ёж and
        // answer 5.
        QTest::newRow("sorted: yo by the locale") << sorted << u"е"_qs << qsizetype(4);
        QTest::newRow("sorted: past the end") << sorted << u"ящик"_qs << qsizetype(-1);
        QTest::newRow("empty search: first entry") << sorted << QString() << qsizetype(1);
        // The scan stops at яма, index 0, since it is not less than б. The order of the list is
        // not assumed, and арбуз further on plays no part.
        QTest::newRow("unsorted: first not less") << unsorted << u"б"_qs << qsizetype(0);
        QTest::newRow("unsorted: skips lines without colon") << unsorted << u"ян"_qs << qsizetype(-1);
        QTest::newRow("empty list") << QList<QByteArray>{} << u"а"_qs << qsizetype(-1);
    }
    void find()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QString, word);
        QFETCH(qsizetype, index);
        QCOMPARE(findEntry(lines, word, russian()), index);
    }

    void sortAndSortedInsert()
    {
        QList<QByteArray> lines{entry(u"яма"), entry(u"ёж"), entry(u"арбуз"), entry(u"Ель"),
                                entry(u"бочка")};
        sortLines(lines, russian());
        const QCollator collator = russian();
        // Each neighbouring pair is decoded first, as the collator compares text and not bytes.
        for (qsizetype i = 1; i < lines.size(); ++i)
            QVERIFY(collator.compare(cp1251::decode(lines[i - 1]), cp1251::decode(lines[i])) <= 0);
        QCOMPARE(lines.first(), entry(u"арбуз"));
        QCOMPARE(lines.last(), entry(u"яма"));
        // Russian collation puts ё with е, not after я as its byte would.
        QVERIFY(lines.indexOf(entry(u"ёж")) < lines.indexOf(entry(u"яма")));
        QCOMPARE(lines.size(), 5);

        const QByteArray added = entry(u"вилка");
        // вилка belongs right after бочка at index 1, so the position is 2, and the line before it
        // can be checked once it is inserted.
        const qsizetype at = sortedInsertPosition(lines, added, collator);
        lines.insert(at, added);
        QCOMPARE(lines[at - 1], entry(u"бочка"));
        QCOMPARE(sortedInsertPosition({}, added, collator), qsizetype(0));
        // An equal line goes after the existing one: яма is last at index 5 of 6 lines, and the
        // answer is 6.
        QCOMPARE(sortedInsertPosition(lines, entry(u"яма"), collator), lines.size());
    }
};

QTEST_APPLESS_MAIN(TestDictionaryList)
#include "tst_dictionarylist.moc"
