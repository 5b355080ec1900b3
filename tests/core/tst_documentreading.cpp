// Documents read as word processors and book readers show them: the main
// part the package names, the code page the font says, hidden text and field
// codes left out, a drop cap joined to its word, one branch of a switch.

#include "support/DocumentTable.h"
#include "support/Documents.h"
#include "support/ReadDocument.h"
#include "text/OfficePackage.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using documents::Entries;

namespace {

// The paragraphs a reader hands out, before the window's code page narrows
// them; *loaded tells whether any reader took the file.
QStringList paragraphs(const QString &path, bool *loaded)
{
    // Only the texts are passed on. Tests that also need the outcome or a paragraph's kind and
    // level, such as brokenMarkup() and kinds(), call documents::read() themselves.
    const documents::ReadDocument read = documents::read(path);
    *loaded = read.loaded;
    return documents::texts(read.paragraphs);
}

// The content type that marks a part as the main part of a Word document. The spreadsheet row
// passes another type in its place, and that is how the two packages are told apart.
const QByteArray kWordMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

// The Default entry calls every .xml part plain XML, so the single Override is the only thing that
// says which part is the document. Part names here are absolute and start with a slash, unlike the
// member names in the archive.
QByteArray contentTypes(const QByteArray &part, const QByteArray &type)
{
    return "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"" + part + "\" ContentType=\"" + type + "\"/></Types>";
}

// The target is inserted as given, so a row can try it relative ("word/document2.xml") or absolute
// ("/word/main.xml").
QByteArray packageRelationships(const QByteArray &target)
{
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"" + target + "\"/></Relationships>";
}

// The text goes into the markup unescaped, so a caller must pass valid XML. The xml:space
// attribute keeps spaces at the edges, which count when neighbouring runs are joined.
QByteArray para(const QByteArray &text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// A field in Word is a sequence of marks in separate runs: "begin", then its code, then
// "separate", then its result, then "end". The rows of docxFields_data() build fields from this
// function, instr() and run().
QByteArray fld(const char *type)
{
    return QByteArray("<w:r><w:fldChar w:fldCharType=\"") + type + "\"/></w:r>";
}

// The code of a field, which must not reach the text. A code may be split over several of these.
QByteArray instr(const QByteArray &code)
{
    return "<w:r><w:instrText xml:space=\"preserve\">" + code + "</w:instrText></w:r>";
}

// A run without its paragraph, so that callers can place it between field marks or after paragraph
// properties inside a w:p of their own.
QByteArray run(const QByteArray &text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

} // namespace

// Most tests here are tables: a _data function calls columns() and adds rows of file name, bytes
// and expected paragraphs, and the test calls compare(), which has the row written by rowFile()
// and read back. brokenMarkup() and kinds() use the same columns but check more than the texts.
// packageTargets() has columns of its own and touches no file, and the two tests without a table
// write theirs to a temporary folder.
class TestDocumentReading : public documents::DocumentTable
{
    Q_OBJECT
private:
    // Kept out of the slots, since QTest would otherwise run it as a test of its own with no row
    // to fetch from.
    void compare()
    {
        QFETCH(QStringList, expected);
        const QString path = rowFile();
        QVERIFY(!path.isEmpty());
        bool loaded = false;
        QCOMPARE(paragraphs(path, &loaded), expected);
        // A row that expects no paragraphs accepts a file that no reader takes, as the spreadsheet
        // does. A row that expects text also requires that the file was loaded.
        QVERIFY(loaded || expected.isEmpty());
    }

private slots:
    void mainParts_data()
    {
        columns();
        // The two documents differ only in their text, so the paragraph that comes back shows
        // which part was read.
        const QByteArray main = documents::docxDocument(para("Настоящий текст"));
        const QByteArray stale = documents::docxDocument(para("Старый текст"));
        // The stale part has the usual name, word/document.xml, and comes first among the two. A
        // reader that goes by name or by order would return the old text.
        QTest::newRow("docx: the relationship names the main part, a stale one beside it")
            << u"book.docx"_qs
            << documents::zipBytes({{u"[Content_Types].xml"_qs, contentTypes("/word/document2.xml", kWordMain)},
                         {u"_rels/.rels"_qs, packageRelationships("word/document2.xml")},
                         {u"word/document.xml"_qs, stale},
                         {u"word/document2.xml"_qs, main}})
            << QStringList{u"Настоящий текст"_qs};
        // The suffix says nothing about the format, so the contents have to identify it. The
        // target starts with a slash, while the archive member has none, so the slash must go
        // before the lookup.
        QTest::newRow("docx: main part only under another name, absolute target")
            << u"download.dat"_qs
            << documents::zipBytes({{u"[Content_Types].xml"_qs, contentTypes("/word/main.xml", kWordMain)},
                         {u"_rels/.rels"_qs, packageRelationships("/word/main.xml")},
                         {u"word/main.xml"_qs, main}})
            << QStringList{u"Настоящий текст"_qs};
        // There is no _rels/.rels here, and the part has neither the usual folder nor the usual
        // name. The Override in the content types is the only way to it.
        QTest::newRow("docx: only the content types name it")
            << u"book.docx"_qs
            << documents::zipBytes({{u"[Content_Types].xml"_qs, contentTypes("/doc/body.xml", kWordMain)},
                         {u"doc/body.xml"_qs, main}})
            << QStringList{u"Настоящий текст"_qs};
        // Both the relationship and the content types name word/gone.xml, which is not in the
        // archive. A name is therefore followed only if the part exists, and word/document.xml is
        // tried after that.
        QTest::newRow("docx: relationship to a missing part falls back to the usual one")
            << u"book.docx"_qs
            << documents::zipBytes({{u"[Content_Types].xml"_qs, contentTypes("/word/gone.xml", kWordMain)},
                         {u"_rels/.rels"_qs, packageRelationships("word/gone.xml")},
                         {u"word/document.xml"_qs, main}})
            << QStringList{u"Настоящий текст"_qs};
        // The workbook part deliberately contains Word markup with real text. If the reader judged
        // by markup it would return that text, so the empty result has to come from the declared
        // type or the part's place.
        QTest::newRow("a spreadsheet package is no Word document")
            << u"table.xlsx"_qs
            << documents::zipBytes({{u"[Content_Types].xml"_qs,
                          contentTypes("/xl/workbook.xml",
                                       "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
                         {u"_rels/.rels"_qs, packageRelationships("xl/workbook.xml")},
                         {u"xl/workbook.xml"_qs, main}})
            << QStringList{};
        // The manifest lists the embedded object's content.xml before the document's own. Taking
        // the first name that ends in content.xml would give "Диаграмма" instead of "Содержание".
        Entries odt = documents::odt("<text:p>Содержание</text:p>");
        odt.append({u"META-INF/manifest.xml"_qs,
                    "<?xml version=\"1.0\"?><manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                    "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                    "<manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"text/xml\"/>"
                    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                    "</manifest:manifest>"});
        odt.append({u"Object 1/content.xml"_qs, "<x>Диаграмма</x>"});
        QTest::newRow("odt: the document's content, not an embedded object's")
            << u"book.odt"_qs << documents::zipBytes(odt) << QStringList{u"Содержание"_qs};
    }
    void mainParts() { compare(); }

    void packageTargets_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("member");
        // A relative target starts from the folder of the source part, not from the part itself:
        // word/document2.xml gives word/, and then word/footnotes.xml.
        QTest::newRow("beside the source") << u"word/document2.xml"_qs << u"footnotes.xml"_qs
                                           << u"word/footnotes.xml"_qs;
        // An empty source is the package itself, so the target is taken from the root.
        QTest::newRow("from the package") << QString() << u"word/document2.xml"_qs
                                          << u"word/document2.xml"_qs;
        QTest::newRow("absolute") << u"word/document.xml"_qs << u"/docProps/core.xml"_qs
                                  << u"docProps/core.xml"_qs;
        QTest::newRow("up a folder") << u"word/document.xml"_qs << u"../customXml/item1.xml"_qs
                                     << u"customXml/item1.xml"_qs;
        // The first ".." leaves word/ for the root and the second would go above it. No member can
        // lie there, so the result is empty rather than cut off at the root.
        QTest::newRow("out of the package") << u"word/document.xml"_qs << u"../../etc/passwd"_qs
                                            << QString();
        // A target with a scheme lies outside the archive, so it resolves to no member and nothing
        // is fetched for it.
        QTest::newRow("external") << u"word/document.xml"_qs << u"http://example.org/a.xml"_qs
                                  << QString();
        // Targets are URIs while member names are plain text, so %20 has to become a space before
        // the lookup.
        QTest::newRow("escaped") << u"word/document.xml"_qs << u"media/image%201.png"_qs
                                 << u"word/media/image 1.png"_qs;
    }
    void packageTargets()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, member);
        QCOMPARE(package::resolveTarget(source, target), member);
        // This and the next check do not depend on the row. The relationships of a part lie in a
        // _rels folder beside it, under its full name plus ".rels"; for the package itself the
        // name is empty, which leaves _rels/.rels.
        QCOMPARE(package::relationshipsOf(u"word/document2.xml"_qs),
                 u"word/_rels/document2.xml.rels"_qs);
        QCOMPARE(package::relationshipsOf(QString()), u"_rels/.rels"_qs);
    }

    void rtfCodePages_data()
    {
        columns();
        // \'e9 and \'f9 are "é" and "ù" in Windows-1252, but would be "й" and "щ" in Windows-1251.
        // The word \ansi alone is thus enough to rule out the Cyrillic fallback used when nothing
        // is declared.
        QTest::newRow("\\ansi alone is Windows-1252")
            << u"fr.rtf"_qs << QByteArray("{\\rtf1\\ansi { le caf\\'e9 o\\'f9 on ne fume pas }}")
            << QStringList{u"le café où on ne fume pas"_qs};
        // Character set 204 is Cyrillic. By the document's own \ansicpg1252 the first byte, \'cf,
        // would be "Ï"; by the font it is "П".
        QTest::newRow("a Cyrillic font decides over \\ansicpg1252")
            << u"ru.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}"
                          "\\pard\\plain\\f0 \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0\\par}")
            << QStringList{u"Пример"_qs};
        // The byte \'e1 is read three ways: "á" in font 0, "α" in font 1 and "б" in font 2. The
        // last two letters stand outside the groups, so closing a group has to bring back the
        // default font 2. That font's entry also contains a nested \panose group, which must not
        // lose its character set.
        QTest::newRow("each font its own code page, groups restore the font")
            << u"mixed.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff2{\\fonttbl{\\f0\\fcharset238 Arial CE;}"
                          "{\\f1\\fcharset161 Arial Greek;}{\\f2\\fcharset204{\\*\\panose 0}Arial Cyr;}}"
                          "{\\f0 \\'9ae\\'9a\\'e1k }{\\f1 \\'e1\\'e2 }\\'e1\\'e2\\par}")
            << QStringList{u"šešák αβ бв"_qs};
        // \'c0 comes twice, first in font 1 as the Cyrillic "А", then after \plain in font 0 as
        // "À". The two letters look alike apart from the accent, so compare them with care when
        // the row fails.
        QTest::newRow("\\plain goes back to the default font")
            << u"plain.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial;}}"
                          "\\f1 \\'c0\\plain \\'c0\\par}")
            << QStringList{u"АÀ"_qs};
        QTest::newRow("a font's own code page") << u"cpg.rtf"_qs
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1251 Arial;}}\\f0 \\'c0\\par}") << QStringList{u"А"_qs};
        // "é" is \'8e here and \'82 in the next row, while \ansi has it at \'e9. The header word
        // alone chooses the table.
        QTest::newRow("\\mac") << u"mac.rtf"_qs << QByteArray("{\\rtf1\\mac caf\\'8e\\par}")
                               << QStringList{u"café"_qs};
        QTest::newRow("\\pc") << u"pc.rtf"_qs << QByteArray("{\\rtf1\\pc caf\\'82\\par}")
                              << QStringList{u"café"_qs};
        QTest::newRow("\\u stays as it is, whatever the font")
            << u"u.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 A;}}\\f0\\uc1\\u1071\\'3f\\u-3913?\\par}")
            << QStringList{u"Я\uF0B7"_qs};
        // Compare the first row: there \ansi makes it Windows-1252, here not even \ansi is present
        // and the bytes are read as Cyrillic.
        QTest::newRow("no code page declared at all: cp1251")
            << u"old.rtf"_qs << QByteArray("{\\rtf1 \\'c0\\'e1\\par}") << QStringList{u"Аб"_qs};
        QTest::newRow("\\ansicpg1200 (UTF-16) cannot be what bytes are in: cp1251")
            << u"utf16.rtf"_qs << QByteArray("{\\rtf1\\ansi\\ansicpg1200 \\'c0\\'e1 \\u1071?\\par}")
            << QStringList{u"Аб Я"_qs};
        // An unusable code page in a font leaves the document's own in force, here \ansicpg1251.
        QTest::newRow("a font's \\cpg1200 is passed over")
            << u"fontutf16.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\cpg1200 Arial;}}\\f0 \\'c0\\'e1\\par}")
            << QStringList{u"Аб"_qs};
    }
    void rtfCodePages() { compare(); }

    void rtfHiddenText_data()
    {
        columns();
        // Hiding ends in two ways: with the group it was set in, or with \v0. The space after a
        // control word belongs to that word, so "end" follows "text " without a second space.
        QTest::newRow("\\v group and \\v0")
            << u"v.rtf"_qs
            << QByteArray("{\\rtf1\\ansi visible {\\v hidden }text \\v secret\\v0 end\\par}")
            << QStringList{u"visible text end"_qs};
        QTest::newRow("hidden Unicode, tabs and escapes; \\plain shows again")
            << u"vu.rtf"_qs
            << QByteArray("{\\rtf1\\ansi a{\\v\\uc1\\u1071?\\tab\\emdash\\~\\{x\\}} b\\v c\\plain  d\\par}")
            << QStringList{u"a b d"_qs};
        // The field's code is skipped both with \* before \fldinst and without it, while the
        // result in \fldrslt is kept. "link" and "7" therefore appear, and the address and PAGE do
        // not.
        QTest::newRow("destinations that are not body text")
            << u"dest.rtf"_qs
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "{\\stylesheet{\\s1 Heading 1;}}{\\info{\\title Title}{\\author Author}}"
                          "{\\*\\unknowndest secret}{\\*\\bkmkstart mark}"
                          "Body {\\field{\\*\\fldinst { HYPERLINK \"http://x\" }}{\\fldrslt {link}}} "
                          "{\\field{\\fldinst PAGE}{\\fldrslt 7}}\\par}")
            << QStringList{u"Body link 7"_qs};
    }
    void rtfHiddenText() { compare(); }

    // \* hides the one group it starts, and only when its first word is
    // not understood; what a reader without nested tables would read
    // instead of them is not read beside them.
    void rtfDestinations_data()
    {
        // The inner \* group is nested in a stylesheet that is itself skipped. When it closes, the
        // skipping of the stylesheet has to go on, or "Normal;" and "Text Body;" would appear as
        // text. In the body the same group must end its own hiding, so that "Текст" is read.
        columns();
        // As LibreOffice writes every style of its stylesheet.
        QTest::newRow("hyphenation group inside a style of the stylesheet")
            << u"lo.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times;}}"
                          "{\\stylesheet{\\s0\\snext0\\widctlpar{\\*\\hyphen2\\hyphlead2\\hyphtrail2\\hyphmax0}"
                          "\\cf0\\kerning1\\loch\\f0\\fs24\\lang1049 Normal;}"
                          "{\\s1\\sbasedon0\\snext1{\\*\\hyphen2\\hyphlead2}\\sb0 Text Body;}}"
                          "{\\*\\generator LibreOffice}\\pard\\plain\\s1{\\*\\hyphen2\\hyphlead2\\hyphtrail2}"
                          "\\'d2\\'e5\\'ea\\'f1\\'f2\\par \\pard\\plain\\s1 end\\par}")
            << QStringList{u"Текст"_qs, u"end"_qs};
        // In both places \* follows something else in its group, so it is no group mark: the
        // unknown word after it is ignored, and "b" and "c" stay.
        QTest::newRow("\\* past the start of a group hides nothing")
            << u"mid.rtf"_qs
            << QByteArray("{\\rtf1\\ansi a \\*\\hyphen2 b {\\b\\*\\hyphen2 c} d\\par e\\par}")
            << QStringList{u"a b c d"_qs, u"e"_qs};
        // \b is understood, so "bold" stays. The unknown group is dropped with the group nested in
        // it, and so is the last one, where only a space precedes \*: a space does not use up the
        // start of a group as a control word does.
        QTest::newRow("\\* before an understood word hides nothing past its group")
            << u"star.rtf"_qs
            << QByteArray("{\\rtf1\\ansi a {\\*\\b bold} {\\*\\unknown x {\\b y}}{ \\*\\unknown z} b\\par}")
            << QStringList{u"a bold b"_qs};
        // The inner cell is written twice, once for readers that know nested tables and once in
        // \nonesttables for those that do not. "inner" has to appear once, and "after" shows that
        // reading resumes behind the skipped group.
        QTest::newRow("a nested table's fallback beside it")
            << u"nest.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\intbl outer\\cell\\itap2 inner\\nestcell{\\*\\nesttableprops\\nestrow}"
                          "{\\nonesttables\\par inner\\par}\\row after\\par}")
            << QStringList{u"outer"_qs, u"inner"_qs, u"after"_qs};
    }
    void rtfDestinations() { compare(); }

    void dropCaps_data()
    {
        columns();
        // Word keeps a drop cap as a separate framed paragraph before the one it belongs to. Only
        // the value of w:dropCap changes between the rows; the rest of the frame is the same, so
        // that value alone has to decide about joining.
        const auto dropCap = [](const char *kind, const QByteArray &letter) {
            return "<w:p><w:pPr><w:framePr w:dropCap=\"" + QByteArray(kind)
                + "\" w:lines=\"3\" w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"text\"/>"
                  "<w:spacing w:after=\"0\"/></w:pPr>" + run(letter) + "</w:p>";
        };
        // "Б" and "ыло утро." become one paragraph with no space between them. The third paragraph
        // checks that joining stops after one.
        QTest::newRow("docx drop cap")
            << u"d.docx"_qs
            << documents::zipBytes(documents::docx(dropCap("drop", "Б") + para("ыло утро.") + para("Дальше.")))
            << QStringList{u"Было утро."_qs, u"Дальше."_qs};
        QTest::newRow("docx drop cap in the margin")
            << u"m.docx"_qs << documents::zipBytes(documents::docx(dropCap("margin", "D") + para("rop")))
            << QStringList{u"Drop"_qs};
        // The value "none" means an ordinary frame, so its text stays a paragraph of its own.
        QTest::newRow("docx frame that is no drop cap")
            << u"n.docx"_qs << documents::zipBytes(documents::docx(dropCap("none", "Врезка") + para("Текст")))
            << QStringList{u"Врезка"_qs, u"Текст"_qs};
        // The same element name has two meanings: inside w:tabs it defines a tab stop, inside a
        // run it is a tab character. Only the second one separates "Глава" from "1", and it is
        // expected back as a space.
        QTest::newRow("docx tab stops in paragraph properties are no text")
            << u"t.docx"_qs
            << documents::zipBytes(documents::docx("<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                                        + run("Глава") + "<w:r><w:tab/></w:r>" + run("1") + "</w:p>"))
            << QStringList{u"Глава 1"_qs};
        Entries odt = documents::odt("<text:p text:style-name=\"P1\">Было утро.</text:p>");
        // The style goes into the builder's second entry, which has to be the one holding
        // office:body. It is inserted ahead of the body, and the paragraph refers to it by the
        // name P1. The letter is never split off in this format, so the text must come back
        // untouched.
        odt[1].second.replace("<office:body>",
                              "<office:automatic-styles><style:style xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                              "style:name=\"P1\"><style:paragraph-properties><style:drop-cap style:length=\"1\" style:lines=\"3\"/>"
                              "</style:paragraph-properties></style:style></office:automatic-styles><office:body>");
        QTest::newRow("odt drop cap is a style") << u"d.odt"_qs << documents::zipBytes(odt) << QStringList{u"Было утро."_qs};
        // The span ends in the middle of a word, so an inline element must add neither a space nor
        // a paragraph break.
        QTest::newRow("html first letter is a span")
            << u"d.html"_qs
            << QByteArray("<html><head><meta charset=\"utf-8\"><style>p::first-letter{font-size:300%}</style></head>"
                          "<body><p><span class=\"dropcap\">Б</span>ыло утро.</p></body></html>")
            << QStringList{u"Было утро."_qs};
    }
    void dropCaps() { compare(); }

    void epubSwitch_data()
    {
        columns();
        // The case requires a namespace for chemistry markup, so the default branch is the one
        // read. Its text has to join the sentence on both sides: "H2O" must not appear beside
        // "воды".
        const QByteArray inlineSwitch =
            "<p>Формула <epub:switch id=\"s1\"><epub:case required-namespace=\"http://www.xml-cml.org/schema\">"
            "<cml:chem xmlns:cml=\"http://www.xml-cml.org/schema\">H2O</cml:chem></epub:case>"
            "<epub:default>воды</epub:default></epub:switch> проста.</p>";
        // Here the branches hold whole paragraphs and there are two cases, so leaving out only the
        // first one would not be enough.
        const QByteArray blockSwitch =
            "<epub:switch><epub:case required-namespace=\"urn:x\"><p>Первый вариант</p></epub:case>"
            "<epub:case required-namespace=\"urn:y\"><p>Второй вариант</p></epub:case>"
            "<epub:default><p>Запасной вариант</p></epub:default></epub:switch><p>Дальше</p>";
        QTest::newRow("inline switch") << u"s.epub"_qs
                                       << documents::zipBytes(documents::epub({{"c1", inlineSwitch}}, "<itemref idref=\"c1\"/>"))
                                       << QStringList{u"Формула воды проста."_qs};
        QTest::newRow("switch of paragraphs, several cases")
            << u"b.epub"_qs << documents::zipBytes(documents::epub({{"c1", blockSwitch}}, "<itemref idref=\"c1\"/>"))
            << QStringList{u"Запасной вариант"_qs, u"Дальше"_qs};
    }
    void epubSwitch() { compare(); }

    void docxFields_data()
    {
        columns();
        // The word HYPERLINK is divided between two runs. The code is therefore recognised by its
        // place between "begin" and "separate", not by its wording.
        QTest::newRow("field code split over runs")
            << u"f.docx"_qs
            << documents::zipBytes(documents::docx("<w:p>" + run("См. ") + fld("begin") + instr(" HYPER") + instr("LINK \"http://x\" ")
                                        + fld("separate") + run("ссылку") + fld("end") + run(".") + "</w:p>"))
            << QStringList{u"См. ссылку."_qs};
        // The inner field has a result, "Иван", but the outer one is still in its code at that
        // point, so nothing is shown. The inner "end" returns to the outer code, and text starts
        // again only at the outer "separate". A single flag instead of a nesting depth would let
        // "Иван" through.
        QTest::newRow("field nested in a field's code")
            << u"n.docx"_qs
            << documents::zipBytes(documents::docx("<w:p>" + run("Ответ: ") + fld("begin") + instr(" IF ") + fld("begin")
                                        + instr(" MERGEFIELD name ") + fld("separate") + run("Иван") + fld("end")
                                        + instr(" = \"Иван\" \"да\" \"нет\" ") + fld("separate") + run("да")
                                        + fld("end") + "</w:p>"))
            << QStringList{u"Ответ: да"_qs};
        // Now the inner field lies in the outer result. Its code is hidden, its "5" is shown, and
        // its "end" must not close the outer field.
        QTest::newRow("field nested in a field's result")
            << u"r.docx"_qs
            << documents::zipBytes(documents::docx("<w:p>" + fld("begin") + instr(" QUOTE ") + fld("separate") + run("Стр. ")
                                        + fld("begin") + instr(" PAGE ") + fld("separate") + run("5") + fld("end")
                                        + fld("end") + "</w:p>"))
            << QStringList{u"Стр. 5"_qs};
        // The state of a field outlives the paragraph it began in. The paragraph that holds
        // nothing but the "end" mark yields no empty entry.
        QTest::newRow("result over several paragraphs")
            << u"toc.docx"_qs
            << documents::zipBytes(documents::docx("<w:p>" + fld("begin") + instr(" TOC \\o ") + fld("separate") + run("Глава 1")
                                        + "</w:p>" + para("Глава 2") + "<w:p>" + fld("end") + "</w:p>" + para("Текст")))
            << QStringList{u"Глава 1"_qs, u"Глава 2"_qs, u"Текст"_qs};
        // Without a "separate" the field has no result, and "end" has to switch text back on or
        // "Б" would be lost. A simple field keeps its code in an attribute, so its runs are read
        // like any others.
        QTest::newRow("field without a result, simple field")
            << u"s.docx"_qs
            << documents::zipBytes(documents::docx("<w:p>" + run("А") + fld("begin") + instr(" XE \"указатель\" ") + fld("end")
                                        + run("Б ") + "<w:fldSimple w:instr=\" PAGE \">" + run("3") + "</w:fldSimple></w:p>"))
            << QStringList{u"АБ 3"_qs};
    }
    void docxFields() { compare(); }

    // Markup broken in one place is read past it, as lenient readers do,
    // and nothing is said lost when no text was.
    void brokenMarkup_data()
    {
        columns();
        // The stray <A> is never closed, and yet "два" stays in its paragraph and the following
        // section is still read.
        QTest::newRow("fb2: an unclosed tag")
            << u"a.fb2"_qs
            << documents::fb2("<body><section><p>Раз <A>два</p><p>три</p></section>"
                              "<section><p>четыре</p></section></body>")
            << QStringList{u"Раз два"_qs, u"три"_qs, u"четыре"_qs};
        // The bytes are Windows-1251 and the encoding is declared to match, so reading past the
        // stray tag has to keep the declared encoding for the rest.
        QTest::newRow("fb2 in cp1251: a stray end tag")
            << u"b.fb2"_qs
            << documents::fb2("<body><section><p>\xd0\xe0\xe7</i> \xe4\xe2\xe0</p><p>\xf2\xf0\xe8</p></section></body>",
                              "windows-1251")
            << QStringList{u"Раз два"_qs, u"три"_qs};
        // Four kinds of damage in one file: a tag left open, a stray quote among attributes, an
        // end tag without a start, and a bare "<" that has to survive as text.
        QTest::newRow("fb2: several broken places")
            << u"c.fb2"_qs
            << documents::fb2("<body><section><p>Раз <A>два</p><p a=\"1\"\"b\">три</p><p>четыре</b></p>"
                              "<p>пять < шесть</p></section></body>")
            << QStringList{u"Раз два"_qs, u"три"_qs, u"четыре"_qs, u"пять < шесть"_qs};
        QTest::newRow("docx: a paragraph ends with its run and text open")
            << u"e.docx"_qs
            << documents::zipBytes(documents::docx(para("Целое") + "<w:p><w:r><w:t>обрыв</w:p>" + para("Дальше")))
            << QStringList{u"Целое"_qs, u"обрыв"_qs, u"Дальше"_qs};
        // The quote after x is never closed, so a strict reader would take the text up to the next
        // quote as the attribute's value. "Середина" has to be saved from it, and the second
        // chapter must still be reached.
        QTest::newRow("epub: a malformed attribute")
            << u"d.epub"_qs
            << documents::zipBytes(documents::epub(
                   {{"c1", "<p>Начало</p><p class=\"x>Середина</p><p id=a>Конец</p>"}, {"c2", "<p>Дальше</p>"}},
                   "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>"))
            << QStringList{u"Начало"_qs, u"Середина"_qs, u"Конец"_qs, u"Дальше"_qs};
    }
    void brokenMarkup()
    {
        QFETCH(QStringList, expected);
        const QString path = rowFile();
        QVERIFY(!path.isEmpty());
        const documents::ReadDocument read = documents::read(path);
        QCOMPARE(documents::texts(read.paragraphs), expected);
        // compare() does not look at the outcome, so this test does its own reading. No text is
        // lost in any row, and the outcome must not claim otherwise.
        QCOMPARE(read.outcome, ReadOutcome::Complete);
    }

    // Each mending reads the document again: one broken in a thousand
    // places is mended a few times, then read only as far as it goes.
    void manyBrokenPlacesEndTheText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"many.fb2"_qs);
        // Each of the thousand paragraphs has one stray end tag, so each is a place that needs
        // mending of its own.
        QVERIFY(documents::writeFile(path, documents::fb2("<body><section><p>Текст</p>"
                                                          + QByteArray("<p>а</b></p>").repeated(1000)
                                                          + "</section></body>")));
        const documents::ReadDocument read = documents::read(path);
        // The bounds are loose on purpose, since the exact number of mendings is no promise. More
        // than one paragraph shows that reading went on past the first sound one; fewer than 100
        // of the 1001 shows that it gave up early.
        QVERIFY(read.paragraphs.size() > 1 && read.paragraphs.size() < 100);
        QCOMPARE(read.paragraphs.first().text, u"Текст"_qs);
        QCOMPARE(read.outcome, ReadOutcome::ReadInPart);
    }

    // A document cut short loses its end, the paragraph it breaks in
    // included, and says so.
    void truncatedMarkupSaysWhatIsLost()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"t.fb2"_qs);
        QByteArray bytes = documents::fb2("<body><section><p>Раз</p><p>два</p></section></body>");
        // The file now ends right after "два", with its paragraph still open. The search finds the
        // second paragraph because the first one is not followed by the end of the section.
        bytes.truncate(bytes.indexOf("</p></section>"));
        QVERIFY(documents::writeFile(path, bytes));
        const documents::ReadDocument read = documents::read(path);
        QCOMPARE(documents::texts(read.paragraphs), QStringList{u"Раз"_qs});
        QCOMPARE(read.outcome, ReadOutcome::ReadInPart);
    }

    // EPUBs made from FictionBooks keep the marks of notes they leave out.
    void noteMarks_data()
    {
        columns();
        const QByteArray notes = "<p id=\"n6\">6. Примечание.</p>";
        // The notes chapter is marked linear="no" and is not read, so marks leading to it would
        // point at nothing. Dropped are short marks such as [6], 7 in a sup and *, and the link
        // typed noteref whatever its wording. Kept are words in running text, links within the
        // same chapter, and [3], which leads to another site.
        QTest::newRow("marks of notes left out; other links kept")
            << u"n.epub"_qs
            << documents::zipBytes(documents::epub(
                   {{"c1", "<p id=\"x\">Текст<a href=\"notes.xhtml#n6\">[6]</a> дальше<a href=\"notes.xhtml#n7\"><sup>7</sup></a>"
                           "<a href=\"../text/notes.xhtml#n8\">*</a>, <a href=\"notes.xhtml#n6\">см. примечание</a>, "
                           "<a href=\"c1.xhtml#x\">[1]</a> <a href=\"#x\">[2]</a> <a href=\"http://a.ru/b.html\">[3]</a>"
                           "<a epub:type=\"noteref\" href=\"notes.xhtml#n9\">сноска</a>.</p>"},
                    {"notes", notes}},
                   "<itemref idref=\"c1\"/><itemref idref=\"notes\" linear=\"no\"/>"))
            << QStringList{u"Текст дальше, см. примечание, [1] [2] [3]."_qs};
        // The link is the same as in the first row, but the notes are now part of the reading
        // order. The decision therefore depends on whether the target is read, not on how the mark
        // looks.
        QTest::newRow("marks of notes that are read stay")
            << u"r.epub"_qs
            << documents::zipBytes(documents::epub({{"c1", "<p>Текст<a href=\"notes.xhtml#n6\">[6]</a>.</p>"}, {"notes", notes}},
                                                   "<itemref idref=\"c1\"/><itemref idref=\"notes\"/>"))
            << QStringList{u"Текст[6]."_qs, u"6. Примечание."_qs};
    }
    void noteMarks() { compare(); }

    // Each paragraph as "kind level text": T the book's title, H a heading,
    // B body text.
    void kinds_data()
    {
        columns();
        // Builds a paragraph whose properties are passed as raw markup, so one row can combine a
        // style, an outline level and a recorded change.
        auto styled = [](const QByteArray &properties, const QByteArray &text) {
            return "<w:p><w:pPr>" + properties + "</w:pPr>" + run(text) + "</w:p>";
        };
        // Outline levels count from zero, so 2 is a heading of level 3, and 9 means body text. The
        // Heading1 inside w:pPrChange is the style before an edit, so "Правка" is body text.
        QTest::newRow("docx: heading styles, outline level, title; an old style changed away is not")
            << u"k.docx"_qs
            << documents::zipBytes(documents::docx(
                   styled("<w:pStyle w:val=\"Title\"/>", "Книга") + styled("<w:pStyle w:val=\"Heading1\"/>", "Глава")
                   + styled("<w:pStyle w:val=\"heading 2\"/>", "Часть") + styled("<w:outlineLvl w:val=\"2\"/>", "Раздел")
                   + styled("<w:outlineLvl w:val=\"9\"/>", "Текст")
                   + styled("<w:pPrChange><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr></w:pPrChange>", "Правка")
                   + para("Конец")))
            << QStringList{u"T 0 Книга"_qs, u"H 1 Глава"_qs, u"H 2 Часть"_qs, u"H 3 Раздел"_qs, u"B 0 Текст"_qs,
                           u"B 0 Правка"_qs, u"B 0 Конец"_qs};
        // Word's own heading styles, under the ids a Russian Word gives them.
        const QByteArray styles =
            "<?xml version=\"1.0\"?><w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"a\"><w:name w:val=\"Normal\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"a\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"2\"><w:name w:val=\"heading 2\"/>"
            "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"10\"><w:name w:val=\"Глава диплома\"/><w:basedOn w:val=\"1\"/>"
            "<w:rPr><w:b/></w:rPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"11\"><w:name w:val=\"Раздел\"/>"
            "<w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"Подпись\"/>"
            "<w:pPr><w:outlineLvl w:val=\"9\"/></w:pPr></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"ab\"><w:name w:val=\"Title\"/></w:style>"
            "<w:style w:type=\"character\" w:styleId=\"3\"><w:name w:val=\"heading 3\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"x\"><w:basedOn w:val=\"y\"/></w:style>"
            "<w:style w:type=\"paragraph\" w:styleId=\"y\"><w:basedOn w:val=\"x\"/></w:style>"
            "</w:styles>";
        // Style "1" is a heading by its name, "2" by outline level 1 and "10" only through its
        // base. The id "Heading1" belongs to a style at level 9, so what the stylesheet says
        // outweighs the id and "Подпись" is body text. "Сверху" has style 2 but its own level 0,
        // which wins and gives H 1. Styles x and y are based on each other, so following the bases
        // has to end.
        Entries wordStyles = documents::docx(
            styled("<w:pStyle w:val=\"ab\"/>", "Книга") + styled("<w:pStyle w:val=\"1\"/>", "Введение")
            + styled("<w:pStyle w:val=\"2\"/>", "Часть") + styled("<w:pStyle w:val=\"10\"/>", "Глава")
            + styled("<w:pStyle w:val=\"11\"/>", "Раздел") + styled("<w:pStyle w:val=\"Heading1\"/>", "Подпись")
            + styled("<w:pStyle w:val=\"2\"/><w:outlineLvl w:val=\"0\"/>", "Сверху")
            + styled("<w:pStyle w:val=\"x\"/>", "Петля") + styled("<w:pStyle w:val=\"a\"/>", "Текст"));
        wordStyles.append({u"word/styles.xml"_qs, styles});
        QTest::newRow("docx: Word's styles by name, outline level and base; the paragraph's own level first")
            << u"w.docx"_qs << documents::zipBytes(wordStyles)
            << QStringList{u"T 0 Книга"_qs, u"H 1 Введение"_qs, u"H 2 Часть"_qs, u"H 1 Глава"_qs, u"H 3 Раздел"_qs,
                           u"B 0 Подпись"_qs, u"H 1 Сверху"_qs, u"B 0 Петля"_qs, u"B 0 Текст"_qs};
        // A heading without a level counts as level 1.
        QTest::newRow("odt: text:h with its outline level")
            << u"k.odt"_qs
            << documents::zipBytes(documents::odt("<text:h text:outline-level=\"2\">Глава</text:h><text:p>Текст</text:p>"
                                                  "<text:h>Без уровня</text:h>"))
            << QStringList{u"H 2 Глава"_qs, u"B 0 Текст"_qs, u"H 1 Без уровня"_qs};
        // The level is the depth of nested sections, so the inner section's title is H 2. A title
        // with two paragraphs gives two headings of the same level.
        QTest::newRow("fb2: the body's title is the book's, a section's title a heading of its depth")
            << u"k.fb2"_qs
            << documents::fb2("<body><title><p>Повести</p></title><section><title><p>Часть 1</p><p>Начало</p></title>"
                              "<section><title><p>Глава 1</p></title><p>Текст</p></section></section></body>")
            << QStringList{u"T 0 Повести"_qs, u"H 1 Часть 1"_qs, u"H 1 Начало"_qs, u"H 2 Глава 1"_qs,
                           u"B 0 Текст"_qs};
        // The em inside the heading does not split it. The levels are those of the tags: h3
        // straight after h1 remains 3.
        QTest::newRow("epub: h1-h6 of the chapters")
            << u"k.epub"_qs
            << documents::zipBytes(documents::epub({{"c1", "<h1>Глава <em>первая</em></h1><p>Текст</p><h3>Сцена</h3>"}},
                                                   "<itemref idref=\"c1\"/>"))
            << QStringList{u"H 1 Глава первая"_qs, u"B 0 Текст"_qs, u"H 3 Сцена"_qs};
        // The br breaks the heading into two paragraphs, and both keep level 2. The h4 is never
        // closed, so the next p has to end it, or "Абзац" would count as a heading too.
        QTest::newRow("html: h1-h6 up to their end or the next block")
            << u"k.html"_qs
            << QByteArray("<html><body><H2>Глава<br>вторая</H2>Текст<h4>Сцена<p>Абзац</body></html>")
            << QStringList{u"H 2 Глава"_qs, u"H 2 вторая"_qs, u"B 0 Текст"_qs, u"H 4 Сцена"_qs, u"B 0 Абзац"_qs};
        QTest::newRow("rtf: body text only")
            << u"k.rtf"_qs << QByteArray("{\\rtf1 \\'d2\\'e5\\'ea\\'f1\\'f2\\par}")
            << QStringList{u"B 0 Текст"_qs};
    }
    void kinds()
    {
        QFETCH(QStringList, expected);
        const QString path = rowFile();
        QVERIFY(!path.isEmpty());
        QStringList got;
        for (const Paragraph &p : documents::read(path).paragraphs) {
            // Any kind that is neither title nor heading is printed as B.
            const char kind = p.kind == ParagraphKind::Title ? 'T' : p.kind == ParagraphKind::Heading ? 'H' : 'B';
            // The text is filled in last. Were it put in earlier, a "%2" or "%3" inside a
            // paragraph would be taken for a place to fill.
            got.append(QStringLiteral("%1 %2 %3").arg(QChar::fromLatin1(kind)).arg(p.level).arg(p.text));
        }
        QCOMPARE(got, expected);
    }
};

// The .moc include has to come after the class, as it defines the functions that Q_OBJECT declares
// there.
QTEST_MAIN(TestDocumentReading)
#include "tst_documentreading.moc"
