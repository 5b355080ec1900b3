/*
 * Checks how dictionary files are read, stripped of comments and written back, using real files in
 * a temporary folder. Reading gives raw cp1251 lines, RemoveCommentLines drops the comments, and
 * writing puts one fixed header before the lines. The header consists of comment lines only, so
 * load followed by save neither loses it nor piles up copies. Failures are expected to arrive as
 * AppError.
 */
#include "support/TestFiles.h"
#include "base/AppError.h"
#include "dictionary/DictionaryEntry.h"
#include "dictionary/DictionaryFile.h"
#include "text/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dictionary;

namespace {

// What the dictionary tab's load does to the list.
QList<QByteArray> load(const QString &path)
{
    QList<QByteArray> lines = readDictionaryFile(path);
    RemoveCommentLines(lines);
    return lines;
}

} // namespace

// The folder lives as long as the test object, so all tests share it and files stay until the end.
// Each test therefore uses names of its own, and missing.txt must not be created by any of them.
class TestDictionaryFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const char *name) { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void headerLayout()
    {
        const QByteArray &header = dictionaryHeader();
        QCOMPARE(header.size(), 1681);
        QVERIFY(!header.contains('\r'));
        QVERIFY(header.endsWith('\n'));
        // The last line feed is cut off first, or the split would give an empty 28th element.
        const QList<QByteArray> lines = header.chopped(1).split('\n');
        // Lengths are in bytes without the line feed. They add up to 1654, and 27 line feeds make
        // the 1681 checked above.
        const QList<int> lengths{9, 15, 71, 71, 31, 71, 71, 73, 73, 73, 73, 73, 73, 73,
                                 73, 12, 73, 12, 79, 79, 79, 79, 79, 79, 79, 2, 79};
        QCOMPARE(lines.size(), 27);
        for (int i = 0; i < 27; ++i) {
            QVERIFY2(lines[i].size() == lengths[i], qPrintable(QString::number(i + 1)));
            // A header line that was not a comment would survive loading and be saved again below
            // a fresh header.
            QVERIFY(isCommentLine(lines[i]));
        }
        QCOMPARE(lines[0], QByteArray("// cp1251"));
        QCOMPARE(lines[1], cp1251::encode(u"// Ограничения:"));
        QCOMPARE(lines[3], cp1251::encode(u"// Исключение и его произношение должны находится на одной строке      "));
        QCOMPARE(lines[14], cp1251::encode(u"// быть перезагружен в память.") + QByteArray(43, ' '));
        QCOMPARE(lines[15], QByteArray("// Vilmeru  "));
        QCOMPARE(lines[16], QByteArray(65, '/') + QByteArray(8, ' '));
        QCOMPARE(lines[18], cp1251::encode(u"//    :   end of exception word - разделитель области исключения и произношения"));
        QCOMPARE(lines[24], QByteArray("//    ()  word tag - ???") + QByteArray(55, ' '));
        QCOMPARE(lines[25], QByteArray("//"));
        QCOMPARE(lines[26], QByteArray(65, '/') + QByteArray(14, ' '));
    }

    void readCutsLinesAtEveryLineEndAndAtNul()
    {
        // The array with an explicit size keeps the NUL inside the data; sizeof counts the
        // terminator too, hence the minus one. A NUL ends the whole read, not just its line, so
        // "more" is not expected either.
        const char raw[] = "a\r\nb\rc\nd\r\n\r\n\n e\rlast\0ignored\r\nmore";
        QVERIFY(testfiles::write(file("mixed.txt"), QByteArray(raw, sizeof raw - 1)));
        QCOMPARE(readDictionaryFile(file("mixed.txt")),
                 (QList<QByteArray>{"a", "b", "c", "d", "", "", " e", "last"}));
        QVERIFY(testfiles::write(file("tail.txt"), "x\r\ny"));
        QCOMPARE(readDictionaryFile(file("tail.txt")), (QList<QByteArray>{"x", "y"}));
        QVERIFY(testfiles::write(file("empty.txt"), QByteArray()));
        QVERIFY(readDictionaryFile(file("empty.txt")).isEmpty());
    }

    void loadDropsCommentsOnlyAndSaveWritesOneHeader()
    {
        const QByteArray entry = cp1251::encode(u"замок :\t<зам+ок> /i");
        QVERIFY(testfiles::write(file("in.txt"), "// own comment\r\n" + entry + "\r\n\r\n  // indented\r\n"
                                   "\t// tabbed\r\nno colon\r\n//tail comment\r\n"));
        const QList<QByteArray> lines = load(file("in.txt"));
        QCOMPARE(lines, (QList<QByteArray>{entry, "", "  // indented", "\t// tabbed", "no colon"}));

        writeDictionaryFile(file("out.txt"), lines);
        const QByteArray saved = testfiles::read(file("out.txt"));
        // The header ends its lines with a bare line feed, while the entries, including the last,
        // get CR LF. Reading accepts both.
        QCOMPARE(saved, dictionaryHeader() + entry + "\r\n\r\n  // indented\r\n\t// tabbed\r\nno colon\r\n");

        // Loading a saved file removes the header again; saving again is identical.
        QCOMPARE(load(file("out.txt")), lines);
        writeDictionaryFile(file("out2.txt"), load(file("out.txt")));
        QCOMPARE(testfiles::read(file("out2.txt")), saved);
    }

    void mergeAppendsFileLinesInOrder()
    {
        QVERIFY(testfiles::write(file("a.txt"), "one :\t<1> /i\r\n"));
        // This file has bare line feeds and no end after its last line. Its second entry for "one"
        // stays, as merging does not look for repeated words.
        QVERIFY(testfiles::write(file("b.txt"), "// c\nthree :\t<3> /i\none :\t<uno> /i"));
        QList<QByteArray> lines = readDictionaryFile(file("a.txt"));
        lines += readDictionaryFile(file("b.txt"));
        RemoveCommentLines(lines);
        QCOMPARE(lines, (QList<QByteArray>{"one :\t<1> /i", "three :\t<3> /i", "one :\t<uno> /i"}));
    }

    void emptyListSavesHeaderAlone()
    {
        writeDictionaryFile(file("empty-out.txt"), {});
        QCOMPARE(testfiles::read(file("empty-out.txt")).size(), 1681);
        QCOMPARE(testfiles::read(file("empty-out.txt")), dictionaryHeader());
    }

    void everyByteSurvivesLoadAndSave()
    {
        QByteArray all;
        // NUL is left out because it ends the read, CR and LF because they end a line; the other
        // 253 values must come back unchanged.
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all.append(char(b));
        // Byte 0x98 has no character in cp1251, so it shows whether the lines are kept as bytes
        // and not decoded on the way.
        QVERIFY(all.contains('\x98'));
        QVERIFY(testfiles::write(file("bytes.txt"), all + "\r\n"));
        writeDictionaryFile(file("bytes-out.txt"), load(file("bytes.txt")));
        QCOMPARE(testfiles::read(file("bytes-out.txt")), dictionaryHeader() + all + "\r\n");
    }

    void saveReplacesExistingFile()
    {
        // The old content is longer than the 1684 bytes written next, so a file that was not
        // truncated would show leftover x characters.
        QVERIFY(testfiles::write(file("old.txt"), QByteArray(5000, 'x')));
        writeDictionaryFile(file("old.txt"), {"a"});
        QCOMPARE(testfiles::read(file("old.txt")), dictionaryHeader() + "a\r\n");
    }

    void failuresThrowWithSystemMessage()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, readDictionaryFile(file("missing.txt")));
        // The exception is caught by hand because its message is checked as well. The missing
        // folders are not to be created.
        try {
            writeDictionaryFile(m_dir.filePath(u"no/such/dir/x.txt"_qs), {"a"});
            QFAIL("writing into a missing folder succeeded");
        } catch (const AppError &e) {
            QVERIFY(!e.message().isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(TestDictionaryFile)
#include "tst_dictionaryfile.moc"
