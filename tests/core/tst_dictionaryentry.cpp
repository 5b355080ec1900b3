/*
 * Checks that a dictionary line is composed and split purely by character position, and that lines
 * beginning with two slashes are found and removed. Each data function fills a table, and the test
 * of the same name without the suffix runs once per row, so a new case is usually one new row.
 * Split and comment cases go through both the text form and the cp1251 byte form, which have to
 * agree.
 */
#include "dictionary/DictionaryEntry.h"
#include "text/Cp1251.h"

#include <QTest>

using namespace dictionary;

class TestDictionaryEntry : public QObject
{
    Q_OBJECT
private slots:
    void composeField_by_field()
    {
        QCOMPARE(ComposeDictionaryEntry(u"слово", u"сл+ово"), u"слово :\t<сл+ово> /i"_qs);
        QCOMPARE(ComposeDictionaryEntry(QByteArrayView("ab"), QByteArrayView("cd")),
                 QByteArray("ab :\t<cd> /i"));
        // Nothing is trimmed or escaped.
        QCOMPARE(ComposeDictionaryEntry(u" a:b/", u"x\r\ny "), u" a:b/ :\t<x\r\ny > /i"_qs);
        QCOMPARE(ComposeDictionaryEntry(u"", u""), u" :\t<> /i"_qs);
    }

    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isEntry");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("pronunciation");
        QTest::newRow("composed") << u"замок :\t<зам+ок> /i"_qs << true << u"замок"_qs << u"зам+ок"_qs;
        QTest::newRow("phrase") << u"в общем :\t<в+ общем> /i"_qs << true << u"в общем"_qs << u"в+ общем"_qs;
        QTest::newRow("space instead of tab") << u"замок : <зам+ок> /i"_qs << true << u"замок"_qs << u"зам+ок"_qs;
        // The one character before the colon is dropped without a look at it, because compose puts
        // a space there. With no space the word loses its last letter.
        QTest::newRow("no space before colon") << u"замок:\t<зам+ок> /i"_qs << true << u"замо"_qs << u"зам+ок"_qs;
        // The end of the pronunciation is counted back two characters from the slash, for the
        // bracket and the space. With no slash the count starts at the end of the line, so the
        // bracket and the letter к go.
        QTest::newRow("no slash") << u"замок :\t<зам+ок>"_qs << true << u"замок"_qs << u"зам+о"_qs;
        QTest::newRow("slash in word") << u"и/или :\t<или> /i"_qs << true << u"и/или"_qs << QString();
        // The first slash sets the end even inside the pronunciation: вгд stands before it, and
        // two characters fewer leaves в.
        QTest::newRow("slash in pronunciation") << u"аб :\t<вгд/ежз> /i"_qs << true << u"аб"_qs << u"в"_qs;
        QTest::newRow("leading colon") << u":\t<да> /i"_qs << true << QString() << u"да"_qs;
        QTest::newRow("colon second") << u"a:\t<да> /i"_qs << true << QString() << u"да"_qs;
        QTest::newRow("colon at end") << u"слово :"_qs << true << u"слово"_qs << QString();
        // The pronunciation would start at index 6, three past the colon, and end at 7 - 2 = 5. An
        // end before the start gives an empty string, and the line is still an entry.
        QTest::newRow("short tail") << u"ab :\t<x"_qs << true << u"ab"_qs << QString();
        QTest::newRow("no colon") << u"просто строка /i"_qs << false << QString() << QString();
        QTest::newRow("empty") << QString() << false << QString() << QString();
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(bool, isEntry);
        QFETCH(QString, word);
        QFETCH(QString, pronunciation);

        const auto entry = SplitDictionaryEntry(QStringView(line));
        QCOMPARE(entry.has_value(), isEntry);
        // The byte form splits at the same positions.
        const auto bytes = SplitDictionaryEntry(QByteArrayView(cp1251::encode(line)));
        QCOMPARE(bytes.has_value(), isEntry);
        // A line without a colon yields an empty optional, which must not be dereferenced below.
        if (!isEntry)
            return;
        QCOMPARE(entry->word, word);
        QCOMPARE(entry->pronunciation, pronunciation);
        QCOMPARE(bytes->word, cp1251::encode(word));
        QCOMPARE(bytes->pronunciation, cp1251::encode(pronunciation));
    }

    void composeThenSplitRoundTrips_data()
    {
        // No word or pronunciation here holds a colon or a slash, since the split finds its bounds
        // by those characters and could not restore such text.
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("pronunciation");
        QTest::newRow("plain") << u"Ёлка"_qs << u"й+олка"_qs;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("spaces kept") << u" два  "_qs << u"  "_qs;
        QTest::newRow("line break") << u"a\r\nb"_qs << u"c\r\nd"_qs;
    }
    void composeThenSplitRoundTrips()
    {
        QFETCH(QString, word);
        QFETCH(QString, pronunciation);
        const auto entry = SplitDictionaryEntry(QStringView(ComposeDictionaryEntry(word, pronunciation)));
        QVERIFY(entry);
        QCOMPARE(entry->word, word);
        QCOMPARE(entry->pronunciation, pronunciation);
    }

    void commentLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("comment");
        QTest::newRow("comment") << QByteArray("// cp1251") << true;
        QTest::newRow("bare slashes") << QByteArray("//") << true;
        QTest::newRow("indented by space") << QByteArray(" // no") << false;
        QTest::newRow("indented by tab") << QByteArray("\t// no") << false;
        QTest::newRow("slashes inside") << QByteArray("a :\t<b> /i // c") << false;
        QTest::newRow("one slash") << QByteArray("/ a") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void commentLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, comment);
        QCOMPARE(isCommentLine(QByteArrayView(line)), comment);
        QCOMPARE(isCommentLine(QStringView(cp1251::decode(line))), comment);
    }

    void removeCommentLinesKeepsEverythingElseInOrder()
    {
        QList<QByteArray> lines{"// a", "x :\t<y> /i", "", " // b", "//", "z", "//c"};
        // The indices refer to the list before removal, so they are taken before
        // RemoveCommentLines changes it in place.
        QCOMPARE(commentLineIndices(lines), (QList<qsizetype>{0, 4, 6}));
        RemoveCommentLines(lines);
        QCOMPARE(lines, (QList<QByteArray>{"x :\t<y> /i", "", " // b", "z"}));
    }
};

// The class is declared in this .cpp, so its moc output has to be included after it, or the
// meta-object code would be missing at link time.
QTEST_APPLESS_MAIN(TestDictionaryEntry)
#include "tst_dictionaryentry.moc"
