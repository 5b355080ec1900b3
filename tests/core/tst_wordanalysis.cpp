#include "dictionary/WordAnalysis.h"
#include "support/Corpus.h"
#include "text/Cp1251.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QMap>
#include <QTest>

using namespace dictionary;

namespace {

// The analysis done the slow, literal way: the text with CR LF line breaks,
// a 1-based scan position up to the last character, segments taken as a
// selection would take them, the tail without its final line breaks, and the
// words ordered by their cp1251 bytes.
QStringList literalAnalysis(const QString &windowText)
{
    QString text = windowText;
    text.replace(QLatin1Char('\n'), u"\r\n"_qs);
    const QString delimiters = u".!?:; ,\""_qs;
    QMap<QByteArray, qsizetype> counts; // cp1251 bytes in unsigned order
    qsizetype segmentStart = 0;
    for (qsizetype scan = 1; scan <= text.size(); ++scan) {
        if (!delimiters.contains(text.at(scan - 1)))
            continue;
        const QString selected = text.mid(segmentStart, scan - segmentStart - 1);
        if (selected.size() > 2)
            ++counts[cp1251::encode(cp1251::toLower(selected))];
        segmentStart = scan;
    }
    QString tail = text.mid(segmentStart);
    while (tail.endsWith(u"\r\n"_qs))
        tail.chop(2);
    if (tail.size() > 2)
        ++counts[cp1251::encode(cp1251::toLower(tail))];
    QStringList lines;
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
        QTest::newRow("short segments and numbers")
            << u"12 123 да и нет; а 1000 ...."_qs
            << QStringList{u"1000\t1"_qs, u"123\t1"_qs, u"нет\t1"_qs};
        QTest::newRow("plain quote splits, typographic ones do not")
            << u"\"цитата\" «ёлочка» “лес” кое-что — тире ...."_qs
            << QStringList{u"“лес”\t1"_qs, u"«ёлочка»\t1"_qs, u"кое-что\t1"_qs, u"тире\t1"_qs,
                           u"цитата\t1"_qs};
        QTest::newRow("word across a line break")
            << u"мир\nдом кот ..."_qs << QStringList{u"кот\t1"_qs, u"мир\r\nдом\t1"_qs};
        QTest::newRow("line break makes a segment long enough")
            << u"\nб кот ..."_qs << QStringList{u"\r\nб\t1"_qs, u"кот\t1"_qs};
        QTest::newRow("byte order, prefix first")
            << u"яма дома дом арбуз ёлка Zebra 123 ...."_qs
            << QStringList{u"123\t1"_qs, u"zebra\t1"_qs, u"ёлка\t1"_qs, u"арбуз\t1"_qs,
                           u"дом\t1"_qs, u"дома\t1"_qs, u"яма\t1"_qs};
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
        QCOMPARE(words.size(), lines.size());
    }

    void lastSegmentLooked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("empty text") << QString() << qsizetype(-1) << qsizetype(-1);
        QTest::newRow("ended by the last delimiter") << u"абв."_qs << qsizetype(0) << qsizetype(3);
        QTest::newRow("the tail") << u"ab cd, ef. gh"_qs << qsizetype(11) << qsizetype(2);
        QTest::newRow("line breaks count twice") << u"a\nb c, d\n"_qs << qsizetype(8) << qsizetype(1);
    }
    void lastSegmentLooked()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        BookRange range{-1, -1};
        analyseWords(text, &range);
        QCOMPARE(range.start, start);
        QCOMPARE(range.length, length);
    }

    void matchesLiteralScanOnABook()
    {
        CORPUS_FILE_OR_SKIP(path, "books/pushkin_kapitanskaya_dochka.utf8.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = textcodec::decodeBook(file.readAll());
        QVERIFY(cp1251::canEncode(text)); // the literal scan orders by encoded bytes
        const QStringList lines = wordListLines(analyseWords(text));
        QVERIFY(lines.size() > 1000);
        QCOMPARE(lines, literalAnalysis(text));
    }
};

QTEST_APPLESS_MAIN(TestWordAnalysis)
#include "tst_wordanalysis.moc"
