/*
 * Checks how a list of rule lines goes to disk and back: where a line ends, which encoding is
 * recognised or chosen, and that failures arrive as AppError. The tests compare raw bytes as well
 * as lines, so a mistake made alike in reading and writing cannot cancel itself out. They share
 * one temporary folder, but each works with file names of its own and needs no other test to run
 * first.
 */
#include "base/AppError.h"
#include "rules/ReplacementRule.h"
#include "rules/RuleFile.h"
#include "text/Cp1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace rules;

class TestRuleFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const char *name) { return m_dir.filePath(QLatin1String(name)); }

    QByteArray readBytes(const QString &path)
    {
        QFile f(path);
        // Opened without QIODevice::Text, so that CR and LF reach the comparison unchanged.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeBytes(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("ends in CR LF") << QByteArray("a;b\r\nc;d\r\n") << QStringList{u"a;b"_qs, u"c;d"_qs};
        QTest::newRow("no final break") << QByteArray("a;b\r\nc;d") << QStringList{u"a;b"_qs, u"c;d"_qs};
        QTest::newRow("empty line inside") << QByteArray("a;b\r\n\r\nc;d\r\n")
                                           << QStringList{u"a;b"_qs, QString(), u"c;d"_qs};
        // CR, LF and CR LF each end one line, so the last LF ends an empty fourth one.
        QTest::newRow("lone CR and LF") << QByteArray("a\rb\nc\r\n\n") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, QString()};
        // The length is given because QByteArray would otherwise stop at the NUL and the bytes
        // behind it would not reach the file.
        QTest::newRow("NUL ends content") << QByteArray("a;b\r\nc\0\xC3\xE4;x\r\n", 12) << QStringList{u"a;b"_qs, u"c"_qs};
        // These bytes cannot be UTF-8: E3 would need continuation bytes, and a full stop follows.
        QTest::newRow("cp1251") << QByteArray("\xE3.;\xE3\xEE\xE4\r\n") << QStringList{u"г.;год"_qs};
        QTest::newRow("utf-8") << QByteArray("г.;год\r\nт. д.;так далее\r\n")
                               << QStringList{u"г.;год"_qs, u"т. д.;так далее"_qs};
        // The mark must be dropped, or it would become part of the first search text.
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBFг.;год\n") << QStringList{u"г.;год"_qs};
        QTest::newRow("trailing spaces kept") << QByteArray(":);  \r\n***;   \r\n")
                                              << QStringList{u":);  "_qs, u"***;   "_qs};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        writeBytes(file("in.txt"), bytes);
        QCOMPARE(readRuleFile(file("in.txt")), lines);
    }

    void writeThenReadRoundTrips()
    {
        QStringList lines;
        for (const RuleListItem &rule : defaultRules())
            lines.append(rule.line);
        // An empty line and a second separator must survive the round trip too.
        lines.append(QString());
        lines.append(u"a;b;c"_qs);
        writeRuleFile(file("out.txt"), lines);
        QCOMPARE(readBytes(file("out.txt")),
                 cp1251::encode(u"***;   \r\n:);  \r\nг.;год\r\nт. д.;так далее\r\n\r\na;b;c\r\n"));
        QCOMPARE(readRuleFile(file("out.txt")), lines);
    }

    void writesUtf8OnlyWhenCp1251CannotHoldTheText()
    {
        // One character outside cp1251 turns the whole file to UTF-8, the first line included, and
        // no byte order mark is written.
        const QStringList lines{u"г.;год"_qs, u"中;китайский"_qs};
        writeRuleFile(file("utf8.txt"), lines);
        QCOMPARE(readBytes(file("utf8.txt")), QByteArray("г.;год\r\n中;китайский\r\n"));
        QCOMPARE(readRuleFile(file("utf8.txt")), lines);
    }

    void emptyListWritesEmptyFile()
    {
        // Old content comes first, so that an empty result proves it was cut off.
        writeBytes(file("old.txt"), "old;content\r\n");
        writeRuleFile(file("old.txt"), {});
        QCOMPARE(readBytes(file("old.txt")), QByteArray());
    }

    void failuresThrow()
    {
        QVERIFY_THROWS_EXCEPTION(AppError, readRuleFile(file("missing.txt")));
        // The folder does not exist, and writing must fail, not create it.
        QVERIFY_THROWS_EXCEPTION(AppError, writeRuleFile(m_dir.filePath(u"no/dir/x.txt"_qs), {u"a;b"_qs}));
    }
};

QTEST_APPLESS_MAIN(TestRuleFile)
#include "tst_rulefile.moc"
