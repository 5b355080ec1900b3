/*
 * Checks how book files turn into text and back: the cp1251 tables at the bottom, and above them
 * the guessing of a file's encoding, the choice of one for saving, and the splitting of list files
 * into lines. Decoding leaves a bare \n at each line end and saving writes \r\n, so a round trip
 * can change the bytes of line breaks. Most expectations are exact bytes, written as hex escapes
 * to be independent of the source file's own encoding.
 */
#include "support/Corpus.h"
#include "text/Cp1251.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QTest>

class TestTextCodec : public QObject
{
    Q_OBJECT
private slots:
    // Every byte must give one character of its own, even one without a letter assigned to it, or
    // a book would change by being opened and saved.
    void allBytesRoundTrip()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = cp1251::decode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(text.at(0xC0), QChar(0x0410));
        QCOMPARE(text.at(0xB8), QChar(0x0451));
        QCOMPARE(text.at(0x85), QChar(0x2026));
        // Starts out false, so the check below passes only if encode() sets the flag itself; the
        // next test starts from true for the same reason.
        bool lossless = false;
        QCOMPARE(cp1251::encode(text, &lossless), all);
        QVERIFY(lossless);
    }

    void encodeMarksMissingCharacters()
    {
        bool lossless = true;
        // A character missing from cp1251 becomes one question mark and the rest is kept: C4 E0, a
        // space, 3F.
        QCOMPARE(cp1251::encode(u"Да 中", &lossless), QByteArray("\xC4\xE0 ?"));
        QVERIFY(!lossless);
    }

    void caseMapping_data()
    {
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("upper");
        QTest::newRow("latin") << u"abz"_qs << u"ABZ"_qs;
        QTest::newRow("cyrillic") << u"аяё"_qs << u"АЯЁ"_qs;
        QTest::newRow("other cp1251 letters") << u"ђѓљўјґєіїѕ"_qs << u"ЂЃЉЎЈҐЄІЇЅ"_qs;
        // Unicode has capitals for µ and é, but the capital of µ is not in cp1251 and neither form
        // of é is, so both must stay as they are.
        QTest::newRow("non-letters stay") << u"1.;µ中é"_qs << u"1.;µ中é"_qs;
    }
    void caseMapping()
    {
        QFETCH(QString, lower);
        QFETCH(QString, upper);
        QCOMPARE(cp1251::toUpper(lower), upper);
        if (lower != u"1.;µ中é"_qs)
            QCOMPARE(cp1251::toLower(upper), lower);
    }

    void detection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("cp1251") << QByteArray("\xC4\xE0") << u"Да"_qs;
        QTest::newRow("utf8") << QByteArray("\xD0\x94\xD0\xB0") << u"Да"_qs;
        QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBFok") << u"ok"_qs;
        QTest::newRow("utf16le bom") << QByteArray("\xFF\xFE\x14\x04\x30\x04", 6) << u"Да"_qs;
        QTest::newRow("utf16be bom") << QByteArray("\xFE\xFF\x04\x14\x04\x30", 6) << u"Да"_qs;
        QTest::newRow("ascii") << QByteArray("plain") << u"plain"_qs;
        // \r\n counts as one break, and a lone \r as a break too.
        QTest::newRow("line breaks") << QByteArray("a\r\nb\rc\nd") << u"a\nb\nc\nd"_qs;

        const QString verse = u"Мой дядя самых честных правил, когда не в шутку занемог"_qs;
        const QByteArray utf8 = verse.toUtf8();
        // The last letter takes two bytes; the half that remains is dropped, and does not make the
        // file look like cp1251.
        QTest::newRow("utf8 with its last character cut")
            << utf8.chopped(1) << verse.chopped(1);
        QTest::newRow("utf8 cut inside a three-byte character")
            << (utf8 + QByteArray("\xE2\x80")) << verse;
        // The bad byte goes in after «Мой », which is 7 bytes but 4 characters. It alone turns
        // into U+FFFD, and the file is still read as UTF-8.
        QTest::newRow("utf8 with one bad byte")
            << (utf8.left(7) + '\xFF' + utf8.mid(7))
            << (verse.left(4) + QChar(0xFFFD) + verse.mid(4));
        QTest::newRow("cp1251 text")
            << cp1251::encode(verse) << verse;
        // In cp1251 «Ь» and the closing quote are DC BB, which is also a valid two-byte UTF-8
        // sequence. A few such pairs must not outweigh all the other bytes.
        QTest::newRow("cp1251 with an accidental utf8 pair")
            << cp1251::encode(u"«СЛОВАРЬ» и «ЖИЗНЬ» с «ЛЕСОМ»"_qs) << u"«СЛОВАРЬ» и «ЖИЗНЬ» с «ЛЕСОМ»"_qs;
        // The string's memory is taken as it lies, low byte first on a little-endian machine; the
        // loop below swaps each pair for the other order.
        QByteArray le(reinterpret_cast<const char *>(verse.utf16()), verse.size() * 2);
        QByteArray be;
        for (qsizetype i = 0; i < le.size(); i += 2)
            be += le.mid(i + 1, 1) + le.mid(i, 1);
        QTest::newRow("utf16le without bom") << le << verse;
        QTest::newRow("utf16be without bom") << be << verse;
        // The length is given because the text holds zero bytes, and the constructor would
        // otherwise stop after «T».
        QTest::newRow("utf16le latin without bom") << QByteArray("T\0o\0m\0 \0S\0", 10) << u"Tom S"_qs;
    }
    void detection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(textcodec::decodeBook(bytes), text);
    }

    void saveFallsBackToUtf8OnlyWhenNeeded()
    {
        textcodec::Encoding used;
        // The line break grows to 0D 0A on the way out; the letters fit cp1251, so UTF-8 is not
        // used.
        QCOMPARE(textcodec::encodeBook(u"Да\nнет", &used), QByteArray("\xC4\xE0\r\n\xED\xE5\xF2"));
        QCOMPARE(used, textcodec::Encoding::Cp1251);
        const QByteArray utf8 = textcodec::encodeBook(u"中\n", &used);
        QCOMPARE(used, textcodec::Encoding::Utf8);
        QCOMPARE(textcodec::decodeBook(utf8), u"中\n"_qs);
    }

    void realCp1251BookRoundTrips()
    {
        CORPUS_FILE_OR_SKIP(path, "books/pushkin_evgeniy_onegin.cp1251.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text = textcodec::decodeBook(bytes);
        // The first word is in Latin letters here, H and e; typed in Cyrillic it would not match.
        QVERIFY(text.startsWith(u"He мысля"_qs));
        QByteArray crlf = bytes;
        // The order matters: first all breaks become \n, then each becomes \r\n. Without the first
        // step an existing \r\n would turn into \r\r\n.
        crlf.replace("\r\n", "\n").replace('\n', "\r\n");
        QCOMPARE(textcodec::encodeBook(text), crlf);
    }

    void listLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("crlf end") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("no end") << QByteArray("a\nb") << L{"a", "b"};
        // A blank line inside the list is kept, whereas the break at the very end, as in the first
        // row, starts no further line.
        QTest::newRow("mixed") << QByteArray("a\rb\nc\r\n\r\nd") << L{"a", "b", "c", "", "d"};
        // A zero byte ends the list: the «b» before it is still a line, and «c» and «d» are never
        // read.
        QTest::newRow("nul ends") << QByteArray("a\nb\0c\nd", 7) << L{"a", "b"};
        QTest::newRow("empty") << QByteArray() << L{};
    }
    void listLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(textcodec::splitListLines(bytes), lines);
    }
};

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
