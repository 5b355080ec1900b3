/*
 * Checks the rules that turn a chosen file name into numbered MP3 part names, and the parsing of
 * the minutes per part and the bitrate. Qt Test runs a slot once for each row of the slot with the
 * same name plus _data, and QFETCH picks up the row's values by column name and type. Most checks
 * compare returned strings or numbers. The widening test instead writes thousands of small files
 * into a temporary folder, renames them and reads them back.
 */
#include "base/AppError.h"
#include "recorder/PartFiling.h"
#include "recorder/PartNaming.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace recorder;

class TestPartNaming : public QObject
{
    Q_OBJECT
private slots:
    void normalise_data()
    {
        // Columns must exist before the first row is added, and each row must stream its values in
        // column order with exactly these types, or the test aborts at run time.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        QTest::newRow("txt replaced") << u"/a/Tale.txt"_qs << u"/a/Tale.mp3"_qs;
        QTest::newRow("no extension") << u"/a/Tale"_qs << u"/a/Tale.mp3"_qs;
        QTest::newRow("mp3 stays") << u"/a/Tale.mp3"_qs << u"/a/Tale.mp3"_qs;
        // The dot belongs to the folder, so a search for the last dot must not look past the last
        // slash; otherwise the path would be cut to "/a/My.mp3".
        QTest::newRow("dot in folder") << u"/a/My.Audio/Tale"_qs << u"/a/My.Audio/Tale.mp3"_qs;
        QTest::newRow("last dot only") << u"/a/Tale.part.txt"_qs << u"/a/Tale.part.mp3"_qs;
        QTest::newRow("trailing dot") << u"/a/Tale."_qs << u"/a/Tale.mp3"_qs;
        // The leading dot is also the last one, so all of "Tale" counts as the extension and is
        // replaced.
        QTest::newRow("hidden name") << u"/a/.Tale"_qs << u"/a/.mp3"_qs;
        QTest::newRow("bare name") << u"Сказка.txt"_qs << u"Сказка.mp3"_qs;
    }
    void normalise()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QCOMPARE(normaliseTargetName(chosen), target);
    }

    void split_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        // The folder keeps its closing slash, so folder and file joined give the target again.
        QTest::newRow("absolute") << u"/a/b/Tale.mp3"_qs << u"/a/b/"_qs << u"Tale.mp3"_qs;
        // A null and an empty QString compare equal, so either passes here.
        QTest::newRow("no folder") << u"Tale.mp3"_qs << QString() << u"Tale.mp3"_qs;
        QTest::newRow("root") << u"/Tale.mp3"_qs << u"/"_qs << u"Tale.mp3"_qs;
        QTest::newRow("dotted folder") << u"/a/My.Audio/Tale.mp3"_qs << u"/a/My.Audio/"_qs << u"Tale.mp3"_qs;
    }
    void split()
    {
        QFETCH(QString, target);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        const TargetParts parts = splitTarget(target);
        QCOMPARE(parts.folder, folder);
        QCOMPARE(parts.file, file);
    }

    void partNames_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("numberText");
        QTest::addColumn<QString>("partFile");
        QTest::newRow("first") << u"/Audio/Tale.mp3"_qs << 1 << u"0001"_qs << u"/Audio/0001Tale.mp3"_qs;
        QTest::newRow("second") << u"/Audio/Tale.mp3"_qs << 2 << u"0002"_qs << u"/Audio/0002Tale.mp3"_qs;
        QTest::newRow("37") << u"/Audio/Tale.mp3"_qs << 37 << u"0037"_qs << u"/Audio/0037Tale.mp3"_qs;
        QTest::newRow("9999") << u"Tale.mp3"_qs << 9999 << u"9999"_qs << u"9999Tale.mp3"_qs;
        // Four digits are a minimum width, not a limit: 37 is padded to "0037", while 10000 takes
        // five digits and loses none.
        QTest::newRow("10000") << u"Tale.mp3"_qs << 10000 << u"10000"_qs << u"10000Tale.mp3"_qs;
        QTest::newRow("dotted folder") << u"/a/My.Books/Story.mp3"_qs << 3 << u"0003"_qs
                                       << u"/a/My.Books/0003Story.mp3"_qs;
    }
    void partNames()
    {
        QFETCH(QString, target);
        QFETCH(int, number);
        QFETCH(QString, numberText);
        QFETCH(QString, partFile);
        QCOMPARE(partNumberText(number), numberText);
        QCOMPARE(partFileName(target, number), partFile);
    }

    // Parts are named as they are filed, before their count is known; a
    // recording of more than 9999 parts ends with every name as wide as its
    // count, so that a listing by name is in part order ("10000" after
    // "09999", not between "0999" and "1000"). A part kept under a free name
    // keeps it, widened; a wider name that is taken is said.
    void namesWidenWithTheCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("taken"); // a file of the person's has part 2's wider name
        QTest::newRow("9999 parts") << 9999 << u"0001Tale.mp3"_qs << u"9999Tale.mp3"_qs << false;
        QTest::newRow("10000 parts") << 10000 << u"00001Tale.mp3"_qs << u"10000Tale.mp3"_qs << false;
        QTest::newRow("10001 parts, a name taken") << 10001 << u"00001Tale.mp3"_qs << u"10001Tale.mp3"_qs << true;
    }
    void namesWidenWithTheCount()
    {
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, taken);
        QTemporaryDir out;
        const QString target = out.filePath(u"Tale.mp3"_qs);
        QStringList parts;
        for (int number = 1; number <= count; ++number) {
            // Named as during filing, with the final count unknown: in the larger rows part 1 is
            // still "0001Tale.mp3" here and must become "00001Tale.mp3" below.
            QString part = partFileName(target, number);
            if (number == 3) // its own name was taken when it was filed
                part = alternativeFileName(part, 2);
            // The content is the part's own number, so a rename that swapped or overwrote parts
            // shows up when the files are read back.
            QVERIFY(testfiles::write(part, QByteArray::number(number)));
            parts << part;
        }
        if (taken)
            QVERIFY(testfiles::write(out.filePath(u"00002Tale.mp3"_qs), "чужой"));
        QStringList problems;
        const QStringList named = widenPartNumbers(target, parts, &problems);
        QCOMPARE(named.size(), count);
        QCOMPARE(named.first(), out.filePath(first));
        QCOMPARE(named.last(), out.filePath(last));
        // Derives part 3's name from the first one: "00001Tale.mp3" becomes "00003Tale (2).mp3",
        // or "0003Tale (2).mp3" when nothing is widened.
        QCOMPARE(QFileInfo(named[2]).fileName(), QString(first).replace(u"1Tale"_qs, u"3Tale (2)"_qs));
        for (int i = 0; i < count; ++i)
            QCOMPARE(testfiles::read(named[i]), QByteArray::number(i + 1));
        if (taken) {
            // Part 2 stays at "0002Tale.mp3" because its wider name is occupied; the parts around
            // it are widened all the same.
            QCOMPARE(named[1], parts[1]);
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(u"00002Tale.mp3"_qs), qPrintable(problems.first()));
            QCOMPARE(testfiles::read(out.filePath(u"00002Tale.mp3"_qs)), QByteArray("чужой"));
            // The listing check below cannot hold for this row: the folder also has the person's
            // file, and part 2's shorter name sorts out of order.
            return;
        }
        QCOMPARE(problems, QStringList());
        // Listed by name, the parts are in order, and nothing else is there.
        QStringList listed = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        QStringList expected;
        for (const QString &part : named)
            expected << QFileInfo(part).fileName();
        QCOMPARE(listed, expected);
    }

    void alternatives_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("attempt");
        QTest::addColumn<QString>("alternative");
        QTest::newRow("second") << u"/a/0001Tale.mp3"_qs << 2 << u"/a/0001Tale (2).mp3"_qs;
        QTest::newRow("tenth") << u"/a/0001Tale.mp3"_qs << 10 << u"/a/0001Tale (10).mp3"_qs;
        // With no extension in the file name, the attempt number goes at the very end, and the
        // folder's dot is left alone.
        QTest::newRow("dot in folder only") << u"/a.b/0001Tale"_qs << 2 << u"/a.b/0001Tale (2)"_qs;
    }
    void alternatives()
    {
        QFETCH(QString, path);
        QFETCH(int, attempt);
        QFETCH(QString, alternative);
        QCOMPARE(alternativeFileName(path, attempt), alternative);
    }

    void partMinutes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("budget");
        // Zero stands for no splitting and is parsed as the largest int. The budget is eight times
        // the minutes, wrapped to 32 bits: 2147483647 * 8 is 2^34 - 8, which leaves -8.
        QTest::newRow("zero is one part") << u"0"_qs << true << 2147483647 << -8;
        QTest::newRow("one") << u"1"_qs << true << 1 << 8;
        QTest::newRow("ten") << u"10"_qs << true << 10 << 80;
        QTest::newRow("negative") << u"-3"_qs << true << -3 << -24;
        // 2^29 * 8 is 2^32, whose low 32 bits are all zero.
        QTest::newRow("wraps to zero") << u"536870912"_qs << true << 536870912 << 0;
        // 2^28 * 8 is 2^31, one past the largest int, so it wraps to the smallest.
        QTest::newRow("wraps negative") << u"268435456"_qs << true << 268435456 << int(0x80000000);
        QTest::newRow("largest") << u"2147483647"_qs << true << 2147483647 << -8;
        // In the invalid rows minutes and budget are fillers; the test returns before comparing
        // them.
        QTest::newRow("empty") << QString() << false << 0 << 0;
        QTest::newRow("letters") << u"десять"_qs << false << 0 << 0;
        QTest::newRow("decimal") << u"1.5"_qs << false << 0 << 0;
        // One more than the largest int: text that does not fit is refused, whereas a product that
        // does not fit wraps.
        QTest::newRow("too large") << u"2147483648"_qs << false << 0 << 0;
    }
    void partMinutes()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, minutes);
        QFETCH(int, budget);
        if (!valid) {
            try {
                parsePartMinutes(text);
                // Reached when the parser returns normally; without it, accepting bad text would
                // pass unnoticed.
                QFAIL("no conversion error");
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(u"не целое число"_qs), qPrintable(e.message()));
            }
            return;
        }
        QCOMPARE(parsePartMinutes(text), minutes);
        QCOMPARE(sentenceBudget(minutes), budget);
    }

    void bitrates()
    {
        QCOMPARE(offeredBitrates(), (QStringList{u"32"_qs, u"64"_qs, u"96"_qs, u"128"_qs}));
        QVERIFY(isOfferedBitrate(u"128"_qs));
        QVERIFY(!isOfferedBitrate(QString()));
        // Begins with an offered value, so this row tells a whole-string match from a prefix
        // match.
        QVERIFY(!isOfferedBitrate(u"64 --preset"_qs));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPartNaming)
#include "tst_partnaming.moc"
