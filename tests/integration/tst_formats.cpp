// The one list of document formats: which format a file is read as, and
// every list of formats the program and its package show made from it.

#include "support/Documents.h"
#include "text/DocumentFormats.h"
#include "text/ExtractDocumentText.h"

#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file that can't be opened gives a null string, the same as an empty one to the callers. They
// fail anyway, because each looks for text or rows in the result that an empty string can't hold.
QString sourceFile(const QString &relative)
{
    QFile file(QStringLiteral(VILMERU_SOURCE_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// "PDF, DOCX and RTF", as prose names a list.
QString prose(const QString &names)
{
    // Only the last separator changes: "PDF, DOCX, RTF" becomes "PDF, DOCX and RTF". A single name
    // has no separator, so lastIndexOf gives -1 and the name comes back as it was. The 2 is the
    // length of the comma and space being replaced.
    QString out = names;
    const qsizetype last = out.lastIndexOf(u", "_qs);
    return last < 0 ? out : out.replace(last, 2, u" and "_qs);
}

} // namespace

// Comparisons with the list go by order as well as content, so moving an entry in
// documentFormats() means moving it in the help, the desktop entry, the metainfo and the README
// too.
class TestFormats : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void formatOfFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        // Several rows carry a name that disagrees with the content, such as HTML in a.txt or an
        // EPUB in a.zip, so that content has to win over the suffix. "FB2 by its name" is the
        // reverse: its bytes hold no markup, and only the suffix can decide.
        QTest::newRow("Markdown") << "notes.md" << QByteArray("# Глава\n\nТекст *книги*.\n") << "TXT";
        QTest::newRow("text") << "a.txt" << QByteArray("Текст.") << "TXT";
        QTest::newRow("HTML named as text") << "a.txt" << QByteArray("<html><body><p>Да.</p></body></html>") << "HTML";
        QTest::newRow("FB2 by its content") << "a.xml" << documents::fb2("<body><p>Да.</p></body>") << "FB2";
        QTest::newRow("FB2 by its name") << "a.fb2" << QByteArray("Да.") << "FB2";
        QTest::newRow("zipped FB2") << "a.fb2.zip" << documents::zipBytes({{u"a.fb2"_qs, documents::fb2("")}})
                                    << "FB2";
        QTest::newRow("DOCX") << "a.bin" << documents::zipBytes(documents::docx("<w:p/>")) << "DOCX";
        QTest::newRow("ODT") << "a.odt" << documents::zipBytes(documents::odt("")) << "ODT";
        QTest::newRow("EPUB") << "a.zip" << documents::zipBytes(documents::epub({}, "")) << "EPUB";
        QTest::newRow("RTF") << "a.doc" << QByteArray("{\\rtf1 Да.}") << "RTF";
        QTest::newRow("PDF") << "a" << documents::pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                       "<< /Type /Pages /Kids [] /Count 0 >>"})
                             << "PDF";
        // The length is given because the data holds a zero byte. Without it the array would end
        // there, at six bytes instead of nine. The empty format name stands for a null result from
        // documentFormatOf.
        QTest::newRow("no format") << "a.txt" << QByteArray("\x01\x02\x03\x04\x05\x06\x00\x07\x08", 9) << "";
    }

    // A file is read as the format the list says, and a Markdown file is
    // text by the list itself: its suffix and type are the text format's.
    void formatOfFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        const QString path = m_dir.filePath(name);
        QVERIFY(documents::writeFile(path, bytes));
        // The probe gets the path and at most the first 4096 bytes; left() returns the whole array
        // when it is shorter.
        FileProbe probe(path, bytes.left(4096));
        const DocumentFormat *got = documentFormatOf(probe);
        // A null pointer is turned into a null QString, which Qt compares as equal to the empty
        // name in the "no format" row.
        QCOMPARE(got ? got->name : QString(), format);
        if (name.endsWith(u".md"_qs)) {
            // got can be used without a check here: the Markdown row expects TXT, and a failed
            // QCOMPARE has already returned from the function.
            QVERIFY(got->plainText);
            QVERIFY(got->suffixes.contains(u"md"_qs));
            QVERIFY(got->mimeTypes.contains(QMimeDatabase().mimeTypeForFile(path).name()));
        }
    }

    // The command line's help lists the formats it extracts as the list has
    // them.
    void commandLineHelp()
    {
        QProcess process;
        process.start(QStringLiteral(VILMERU_BUILD_DIR "/vilmeru-record"), {u"--help"_qs});
        QVERIFY(process.waitForFinished(60000));
        // Both streams are joined, so it doesn't matter which one the help is printed to.
        const QString help = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        // Matches a parenthesised list of capitals and digits, such as "(PDF, DOCX)", and captures
        // what is inside. A bracket with lower-case words is passed over. match() takes the first
        // hit, so the help must not show another all-capitals bracket before the list.
        const QRegularExpressionMatch listed = QRegularExpression(u"\\(((?:[A-Z0-9]+, )*[A-Z0-9]+)\\)"_qs).match(help);
        QVERIFY2(listed.hasMatch(), qPrintable(help));
        QStringList expected;
        for (const DocumentFormat &f : documentFormats())
            if (!f.plainText)
                expected.append(f.name);
        QCOMPARE(listed.captured(1), expected.join(u", "_qs));
    }

    // What the desktop, the software centres, the package and the README
    // say the program reads is the list.
    void installedLists()
    {
        const QString desktop = sourceFile(u"data/org.vilmeru.Vilmeru.desktop"_qs);
        // MultilineOption lets ^ and $ match at each line of the file; without it they would match
        // only at the ends of the whole text.
        const QRegularExpressionMatch mime = QRegularExpression(u"^MimeType=(.*)$"_qs,
                                                                QRegularExpression::MultilineOption).match(desktop);
        QVERIFY(mime.hasMatch());
        // The entry closes every type with a semicolon, the last one included: types a and b must
        // read "a;b;".
        QCOMPARE(mime.captured(1), documentMimeTypes().join(u';') + u';');

        const QString names = prose(extractedFormatNames());
        const QString metainfo = sourceFile(u"data/org.vilmeru.Vilmeru.metainfo.xml"_qs);
        // simplified() turns line breaks and indentation into single spaces, so the sentence may
        // wrap in the XML. Packaging.cmake is searched as it stands, so there the list has to be
        // on one line.
        QVERIFY2(metainfo.simplified().contains(names), qPrintable(names));
        QStringList mediatypes;
        for (const QRegularExpressionMatch &m : QRegularExpression(u"<mediatype>([^<]*)</mediatype>"_qs).globalMatch(metainfo))
            mediatypes.append(m.captured(1));
        QCOMPARE(mediatypes, documentMimeTypes());
        QVERIFY(sourceFile(u"cmake/Packaging.cmake"_qs).contains(names));

        // The README's table of formats, row by row.
        const QString readme = sourceFile(u"README.md"_qs);
        QStringList rows;
        // Takes table lines of four cells whose first and last cells hold no spaces. The check for
        // a leading backquote in the second cell then drops headers and other tables. A format's
        // row that strays from this shape is not collected, and the comparison fails for want of
        // it.
        for (const QRegularExpressionMatch &m :
             QRegularExpression(u"^\\| (\\S+) \\| ([^|]+) \\| ([^|]+) \\| (\\S+) \\|$"_qs,
                                QRegularExpression::MultilineOption).globalMatch(readme))
            if (m.captured(2).startsWith(u'`'))
                rows.append(m.captured(0));
        QStringList expected;
        for (const DocumentFormat &f : documentFormats()) {
            QStringList suffixes;
            for (const QString &s : f.suffixes)
                suffixes.append(u"`."_qs + s + u'`');
            // The four values go into one arg() call, which replaces all the markers in a single
            // pass, so a percent sign inside a value is not taken for a marker.
            expected.append(QStringLiteral("| %1 | %2 | %3 | %4 |")
                                .arg(f.name, suffixes.join(u", "_qs), f.mimeTypes.join(u", "_qs),
                                     f.plainText ? u"Открыть"_qs : u"Извлечь"_qs));
        }
        QCOMPARE(rows, expected);
    }
};

// No GUI application is created, so these tests run without a display.
QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
