/*
 * Checks the list of distinct words that analyseWords draws from a text, along with their counts
 * and order. Short texts are compared with lists written by hand, one rule of splitting, folding
 * or sorting to a row. Whole books are compared with literalAnalysis, a second and simpler way to
 * the same list, so an error would have to be made in both to pass. The range that analyseWords
 * can also report, the place of the last word, has a test of its own.
 */
#include "dictionary/WordAnalysis.h"
#include "support/Corpus.h"
#include "text/Cp1251.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

using namespace dictionary;

namespace {

// The analysis done another way: a regular expression finds the words
// (letters, digits and marks, joined by a hyphen or an apostrophe), a map
// ordered by the cp1251 bytes counts them.
QStringList literalAnalysis(const QString &text)
{
    // A joiner counts only with a word character on both sides, so "-кот" gives кот and "кто-то"
    // stays whole. Marks belong to the class, or a stress mark would cut its word in two.
    static const QRegularExpression word(
        QStringLiteral("[\\p{L}\\p{N}\\p{M}]+(?:[-'\u2019\u2010\u2011][\\p{L}\\p{N}\\p{M}]+)*"));
    QMap<QByteArray, qsizetype> counts; // cp1251 bytes in unsigned order
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString found = it.next().captured();
        // Words of one or two characters are dropped. The length is that of the whole match,
        // hyphens and marks included.
        if (found.size() > 2)
            ++counts[cp1251::encode(cp1251::toLower(found))];
    }
    QStringList lines;
    // The keys are turned back into text, which is true to the book only if cp1251 holds all its
    // characters; the book test makes sure of that first.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        lines.append(cp1251::decode(it.key()) + u'\t' + QString::number(it.value()));
    return lines;
}

} // namespace

class TestWordAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void analyse_data()
    {
        // An expected line is the word in lower case, a TAB and its count, and the lines stand in
        // the order of the cp1251 bytes.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("three characters, the whole text") << u"кот"_qs << QStringList{u"кот\t1"_qs};
        QTest::newRow("two with delimiter") << u"ко."_qs << QStringList{};
        QTest::newRow("three with delimiter") << u"кот."_qs << QStringList{u"кот\t1"_qs};
        QTest::newRow("four words, the last one too")
            << u"один два три четыре."_qs
            << QStringList{u"два\t1"_qs, u"один\t1"_qs, u"три\t1"_qs, u"четыре\t1"_qs};
        QTest::newRow("four words and a line break")
            << u"один два три четыре.\n"_qs
            << QStringList{u"два\t1"_qs, u"один\t1"_qs, u"три\t1"_qs, u"четыре\t1"_qs};
        QTest::newRow("last word without delimiter")
            << u"кот дом\n\n"_qs << QStringList{u"дом\t1"_qs, u"кот\t1"_qs};
        QTest::newRow("final line breaks are no word")
            << u"кот дом.\n\n"_qs << QStringList{u"дом\t1"_qs, u"кот\t1"_qs};
        QTest::newRow("case folds, punctuation does not matter")
            << u"Слово слово СЛОВО, слово! Ёж ЁЖИК ёжик? конец"_qs
            << QStringList{u"ёжик\t2"_qs, u"конец\t1"_qs, u"слово\t4"_qs};
        // Numbers are words like others and meet the same length rule: 12 is dropped and 123
        // stays.
        QTest::newRow("short segments and numbers")
            << u"12 123 да и нет; а 1000 ...."_qs
            << QStringList{u"1000\t1"_qs, u"123\t1"_qs, u"нет\t1"_qs};
        QTest::newRow("quotes of every kind split")
            << u"\"цитата\" «ёлочка» “лес” кое-что — тире ...."_qs
            << QStringList{u"ёлочка\t1"_qs, u"кое-что\t1"_qs, u"лес\t1"_qs, u"тире\t1"_qs,
                           u"цитата\t1"_qs};
        QTest::newRow("line breaks split words")
            << u"мир\nдом кот ..."_qs << QStringList{u"дом\t1"_qs, u"кот\t1"_qs, u"мир\t1"_qs};
        QTest::newRow("blank lines are no word")
            << u"кот.\n\n\nпёс\n\t\t\n"_qs << QStringList{u"кот\t1"_qs, u"пёс\t1"_qs};
        QTest::newRow("a dash after a line break")
            << u"Глава.\n— Каштанка, каштанка!"_qs << QStringList{u"глава\t1"_qs, u"каштанка\t2"_qs};
        QTest::newRow("no-break space")
            << u"мир\u00A0дом дом\u00A0\u2014 мир"_qs << QStringList{u"дом\t2"_qs, u"мир\t2"_qs};
        QTest::newRow("brackets")
            << u"(все) [все] {все}"_qs << QStringList{u"все\t3"_qs};
        QTest::newRow("ellipses")
            << u"ну…ладно... ладно…"_qs << QStringList{u"ладно\t2"_qs};
        // The apostrophe follows the same rule, so 'как' in single quotes is counted as как.
        QTest::newRow("a hyphen at an end joins nothing")
            << u"-кот кот- кто-то 'как'"_qs << QStringList{u"как\t1"_qs, u"кот\t2"_qs, u"кто-то\t1"_qs};
        QTest::newRow("stress marks stay in their word")
            << u"за\u0301мок"_qs << QStringList{u"за\u0301мок\t1"_qs};
        // In cp1251 the ё lies before the а, so ёлка comes ahead of арбуз, unlike in the alphabet.
        // A word that begins another goes first, as дом before дома.
        QTest::newRow("byte order, prefix first")
            << u"яма дома дом арбуз ёлка Zebra 123 ...."_qs
            << QStringList{u"123\t1"_qs, u"zebra\t1"_qs, u"ёлка\t1"_qs, u"арбуз\t1"_qs,
                           u"дом\t1"_qs, u"дома\t1"_qs, u"яма\t1"_qs};
        // Here a中b follows aяb although я has the highest byte of cp1251: a character without a
        // byte there ranks above them all.
        QTest::newRow("characters outside cp1251 sort last")
            << u"a中b aяb abc 中文字 ...."_qs
            << QStringList{u"abc\t1"_qs, u"aяb\t1"_qs, u"a中b\t1"_qs, u"中文字\t1"_qs};
    }
    void analyse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const QList<WordCount> words = analyseWords(text);
        QCOMPARE(wordListLines(words), lines);
        // One entry for each line: the list must not hold words that the lines leave out.
        QCOMPARE(words.size(), lines.size());
    }

    void lastSegmentLooked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        // A text without a word gives -1 for both numbers.
        QTest::newRow("empty text") << QString() << qsizetype(-1) << qsizetype(-1);
        QTest::newRow("ended by the last delimiter") << u"абв."_qs << qsizetype(0) << qsizetype(3);
        // The gh at 11 is too short for the word list, but it is still the last word looked at.
        QTest::newRow("the tail") << u"ab cd, ef. gh"_qs << qsizetype(11) << qsizetype(2);
        // A line break takes two places in these positions: a is at 0, the break at 1 and 2, b at
        // 3, and so d at 8 and not 7.
        QTest::newRow("line breaks count twice") << u"a\nb c, d\n"_qs << qsizetype(8) << qsizetype(1);
        // Two line breaks take 3 to 6, the dash 7, the space 8 and the bracket 9, which puts пёс
        // at 10. The bracket and the ellipsis after it do not move the range.
        QTest::newRow("the last word, not what follows it")
            << u"кот\n\n— (пёс)…"_qs << qsizetype(10) << qsizetype(3);
    }
    void lastSegmentLooked()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        BookRange range{-1, -1};
        // The words themselves are not needed here, just the range filled in through the pointer.
        analyseWords(text, &range);
        QCOMPARE(range.start, start);
        QCOMPARE(range.length, length);
    }

    void matchesLiteralScanOnABook_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("Капитанская дочка") << u"books/pushkin_kapitanskaya_dochka.utf8.txt"_qs;
        // Dashes, no-break spaces and ellipses all through its dialogue.
        QTest::newRow("Каштанка") << u"books/chekhov_kashtanka.utf8.txt"_qs;
    }
    void matchesLiteralScanOnABook()
    {
        QFETCH(QString, book);
        const QString path = corpus::path(book);
        // An empty path means that the book is not there; the test is then skipped, not failed.
        if (path.isEmpty())
            QSKIP("the shared corpus is not available");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = textcodec::decodeBook(file.readAll());
        QVERIFY(cp1251::canEncode(text)); // the other way orders by encoded bytes
        const QStringList lines = wordListLines(analyseWords(text));
        // Two empty lists would be equal as well, so the comparison below means something only
        // with a good number of lines.
        QVERIFY(lines.size() > 1000);
        QCOMPARE(lines, literalAnalysis(text));
        // Nothing but a word stands before the TAB of a line.
        static const QRegularExpression shape(QStringLiteral("^[\\p{L}\\p{N}\\p{M}][\\p{L}\\p{N}\\p{M}'-]*\t\\d+$"));
        // Both ways could share a mistake, so the form of the lines is checked apart from the
        // comparison.
        for (const QString &line : lines)
            QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    }
};

// No application object is made, so a test added here cannot count on an event loop.
QTEST_APPLESS_MAIN(TestWordAnalysis)
#include "tst_wordanalysis.moc"
