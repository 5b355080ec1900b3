/*
 * Checks that BookText translates between two ways of counting: the book's positions, where a line
 * break takes two, and those of a QTextDocument, where it takes one. One test maps single
 * positions, the other maps whole sentences by both of their ends.
 */
#include "text/BookText.h"

#include <QTest>
#include <QTextDocument>

class TestBookText : public QObject
{
    Q_OBJECT
private slots:
    // Positions count a line break as CR LF; the view counts it as one.
    void toDocument_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");
        // In the book «Два.» starts at 5 + 2 = 7 and «Три.» at 13; in the view they start at 6 and
        // 11, one less for each break passed.
        const QString three = u"Один.\nДва.\nТри."_qs;
        QTest::newRow("start") << three << 0 << 0;
        QTest::newRow("last character of a line") << three << 4 << 4;
        QTest::newRow("on CR") << three << 5 << 5;
        // There is no place between CR and LF in the view, so the LF maps to the same position as
        // its CR.
        QTest::newRow("inside CR LF") << three << 6 << 5;
        QTest::newRow("after CR LF") << three << 7 << 6;
        QTest::newRow("second CR") << three << 11 << 10;
        QTest::newRow("after second CR LF") << three << 13 << 11;
        QTest::newRow("end of the text") << three << 17 << 15;
        QTest::newRow("text opens with a break: CR") << u"\nА."_qs << 0 << 0;
        QTest::newRow("text opens with a break: LF") << u"\nА."_qs << 1 << 0;
        QTest::newRow("text opens with a break: after") << u"\nА."_qs << 2 << 1;
        QTest::newRow("two breaks: second CR") << u"А\n\nБ"_qs << 3 << 2;
        QTest::newRow("two breaks: second LF") << u"А\n\nБ"_qs << 4 << 2;
        QTest::newRow("two breaks: after") << u"А\n\nБ"_qs << 5 << 3;
        QTest::newRow("trailing break: CR") << u"А\n"_qs << 1 << 1;
        QTest::newRow("trailing break: end") << u"А\n"_qs << 3 << 2;
        QTest::newRow("empty text") << QString() << 0 << 0;
    }
    void toDocument()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(int, expected);
        QTextDocument document;
        document.setPlainText(text);
        const BookText book(&document);
        QCOMPARE(book.toDocument(position), qsizetype(expected));
    }

    // Each sentence of a text with line breaks, in the book's positions,
    // covers exactly its characters in the view.
    void sentenceRangesKeepTheirDelimiter()
    {
        QTextDocument document;
        document.setPlainText(u"Один.\nДва.\nТри."_qs);
        const BookText book(&document);
        // From the second on, a sentence starts with the break before it: {5, 6} is CR, LF and
        // «Два.», which the view shows as 5 characters.
        const QList<std::pair<int, int>> sentences = {{0, 5}, {5, 6}, {11, 6}};
        const QList<std::pair<int, int>> view = {{0, 5}, {5, 5}, {10, 5}};
        for (int i = 0; i < sentences.size(); ++i) {
            const auto [start, length] = sentences[i];
            const qsizetype from = book.toDocument(start);
            // The end is mapped as a position of its own; adding the book's length to from would
            // overshoot by one for each break inside the sentence.
            const qsizetype to = book.toDocument(start + length);
            const std::pair<int, int> shown(int(from), int(to - from));
            QCOMPARE(shown, view[i]);
            QVERIFY(book.mid(start, length).endsWith(QLatin1Char('.')));
        }
        QCOMPARE(book.mid(5, 6), u"\r\nДва."_qs);
    }
};

// QTextDocument belongs to Qt Gui, so this test starts a GUI application, unlike the guiless
// tests.
QTEST_MAIN(TestBookText)
#include "tst_booktext.moc"
