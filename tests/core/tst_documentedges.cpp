// The less common corners of documents, read as careful readers read them:
// fallbacks, drawings' and formulas' text, pictures' words, RTF's ignorable
// destinations and nested tables, stray FictionBook details, a page that
// calls itself "unicode", Word's phonetic guides and embedded pages.

#include "support/DocumentTable.h"
#include "support/Documents.h"
#include "support/ReadDocument.h"

#include <QTest>

using documents::Entries;

namespace {

// The text goes in as it is, so it has to be valid XML already. The space attribute keeps blanks
// at either end of it.
QByteArray para(const QByteArray &text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// An EPUB of the given manifest items (id, href, media type, fallback) and
// members, reading the spine given.
QByteArray epub(const QList<QByteArrayList> &items, const Entries &members, const QByteArray &spine)
{
    QByteArray manifest;
    // The fallback attribute is written only for items with a fourth field, which names the id of
    // another item and not its file.
    for (const QByteArrayList &item : items)
        manifest += "<item id=\"" + item[0] + "\" href=\"" + item[1] + "\" media-type=\"" + item[2] + "\""
            + (item.size() > 3 ? " fallback=\"" + item[3] + "\"" : QByteArray()) + "/>";
    // The EPUB container format wants the mimetype member first in the archive, so the extra
    // members are appended after these three. The package file lies at the root, which is why an
    // href such as page.xhtml equals the member's name.
    Entries entries{{u"mimetype"_qs, "application/epub+zip"},
                    {u"META-INF/container.xml"_qs,
                     "<?xml version=\"1.0\"?><container version=\"1.0\" "
                     "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                     "<rootfile full-path=\"content.opf\" media-type=\"application/oebps-package+xml\"/>"
                     "</rootfiles></container>"},
                    {u"content.opf"_qs,
                     "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\">"
                     "<manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>"}};
    return documents::zipBytes(entries + members);
}

QByteArray oneChapter(const QByteArray &body)
{
    // The idref has to match the chapter id c1, or the spine would point at nothing.
    return documents::zipBytes(documents::epub({{"c1", body}}, "<itemref idref=\"c1\"/>"));
}

// The title, the description and the text inside defs are there to be left out, as svgText expects
// only the two drawn texts. The tspans have no space between them in the markup, yet are expected
// as "дед да баба".
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                        "<title>Рисунок</title><desc>Описание рисунка</desc>"
                        "<defs><text id=\"t\">Шаблон</text></defs><rect width=\"10\" height=\"10\"/>"
                        "<text x=\"1\" y=\"10\">Жили-были</text>"
                        "<text x=\"1\" y=\"20\"><tspan>дед</tspan><tspan>да баба</tspan></text></svg>";

// The frame declares the draw and svg prefixes itself, so it can be placed in any paragraph. Title
// and description go in unescaped.
QByteArray odtFrame(const QByteArray &title, const QByteArray &description)
{
    return "<draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
           "<draw:image/><svg:title>" + title + "</svg:title><svg:desc>" + description + "</svg:desc></draw:frame>";
}

// The words are in the descr attribute. The name "Picture 1" is not expected in any result. The
// picture has a paragraph of its own, so text put after it with para() is in a different one.
QByteArray docxPicture(const QByteArray &description)
{
    return "<w:p><w:r><w:drawing><wp:inline xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
           "<wp:docPr id=\"1\" name=\"Picture 1\" descr=\"" + description + "\"/></wp:inline></w:drawing></w:r></w:p>";
}

// In the markup the guide comes before the base, so a reader that took every text run in order
// would give the guide first and then the base.
QByteArray ruby(const QByteArray &base, const QByteArray &guide)
{
    return "<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/></w:rubyPr>"
           "<w:rt><w:r><w:t>" + guide + "</w:t></w:r></w:rt>"
           "<w:rubyBase><w:r><w:t>" + base + "</w:t></w:r></w:rubyBase></w:ruby></w:r>";
}

// A Word document with alternative-format chunks, each a member of the
// package that its relationship names.
QByteArray docxWithChunks(const QByteArray &body, const Entries &chunks)
{
    // Ids are numbered from 1 in the order of the chunks, and altChunk(n) refers to the nth of
    // them.
    QByteArray relationships;
    Entries entries = documents::docx(body);
    int id = 0;
    for (const auto &[member, bytes] : chunks) {
        relationships += "<Relationship Id=\"rIdChunk" + QByteArray::number(++id)
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/aFChunk\" "
              "Target=\"" + member.toUtf8() + "\"/>";
        // The target in the relationship is relative to the word folder, so the member itself is
        // stored under word/.
        entries.append({u"word/"_qs + member, bytes});
    }
    entries.append({u"word/_rels/document.xml.rels"_qs,
                    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    + relationships + "</Relationships>"});
    return documents::zipBytes(entries);
}

// Nothing ties the id to an existing chunk, which lets a test point at one that is not there.
QByteArray altChunk(int id)
{
    return "<w:altChunk xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" r:id=\"rIdChunk"
        + QByteArray::number(id) + "\"/>";
}

// An MHT page as Word and browsers save one: quoted-printable HTML in
// windows-1251, a picture beside it.
const QByteArray kMht =
    "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_NextPart_01\"\r\n\r\n"
    "------=_NextPart_01\r\nContent-Type: text/html; charset=\"windows-1251\"\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
    "<html><body><p>=C2=F2=EE=F0=E0=FF =F1=F2=F0=E0=ED=E8=F6=E0, =\r\n=E4=EB=E8=ED=ED=E0=FF =F1=F2=F0=EE=EA=E0</p></body></html>\r\n"
    "------=_NextPart_01\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nAAAA\r\n"
    "------=_NextPart_01--\r\n";

} // namespace

// Each data function calls columns() and then adds rows of a file name, the file's bytes and the
// expected paragraphs. The matching slot only calls compare(), which gets the row's file from
// rowFile(), reads it and compares the result. A new format corner needs a row, not new checking
// code.
class TestDocumentEdges : public documents::DocumentTable
{
    Q_OBJECT
private:
    // The paragraphs, a heading as "H<level> text", the book's title as
    // "T text".
    void compare()
    {
        QFETCH(QStringList, expected);
        const QString path = rowFile();
        // A failed check returns from compare() alone. That is enough while each slot does nothing
        // after calling it.
        QVERIFY(!path.isEmpty());
        const documents::ReadDocument read = documents::read(path);
        QVERIFY(read.loaded);
        // The outcome has to be Complete for every row, so odd input such as a fallback loop or a
        // missing chunk must not turn into a partial read.
        QCOMPARE(read.outcome, ReadOutcome::Complete);
        QStringList got;
        // Kind, level and text are folded into one string, so a single list comparison covers all
        // three. The text is filled in last, so a percent sequence inside it is not taken for a
        // place marker.
        for (const Paragraph &p : read.paragraphs)
            got.append(p.kind == ParagraphKind::Heading ? u"H%1 %2"_qs.arg(p.level).arg(p.text)
                       : p.kind == ParagraphKind::Title ? u"T "_qs + p.text
                                                        : p.text);
        QCOMPARE(got, expected);
    }

private slots:
    void epubFallbacks_data()
    {
        columns();
        // The fallback paragraph must appear between its neighbours, while the param element,
        // whose value is only a file name, adds nothing.
        QTest::newRow("an object's fallback content, not its parameters")
            << u"o.epub"_qs
            << oneChapter("<p>До</p><object data=\"anim.swf\" type=\"application/x-shockwave-flash\">"
                          "<param name=\"movie\" value=\"anim.swf\"/><p>Запасной текст</p></object><p>После</p>")
            << QStringList{u"До"_qs, u"Запасной текст"_qs, u"После"_qs};
        // The chain is followed over two steps, from data to xml to page. Neither the JSON nor the
        // foreign XML is expected in the result, although both hold readable text.
        QTest::newRow("a foreign spine item through its fallback chain to XHTML")
            << u"f.epub"_qs
            << epub({{"data", "data.json", "application/json", "xml"},
                     {"xml", "data.xml", "application/x-foreign+xml", "page"},
                     {"page", "page.xhtml", "application/xhtml+xml"}},
                    {{u"data.json"_qs, "{\"text\": \"сырые данные\"}"},
                     {u"data.xml"_qs, "<?xml version=\"1.0\"?><data><row>Сырая строка</row></data>"},
                     {u"page.xhtml"_qs, documents::xhtml("<h1>Таблица</h1><p>Данные как страница</p>")}},
                    "<itemref idref=\"data\"/>")
            << QStringList{u"H1 Таблица"_qs, u"Данные как страница"_qs};
        // Item a falls back to b and b back to a, with no XHTML on the way. The search has to stop
        // and return to the item in the spine, so a.xml is read and b.xml is not.
        QTest::newRow("a fallback loop ends, the item is read as it is")
            << u"l.epub"_qs
            << epub({{"a", "a.xml", "application/x-a+xml", "b"}, {"b", "b.xml", "application/x-b+xml", "a"}},
                    {{u"a.xml"_qs, "<?xml version=\"1.0\"?><a><p>Первое</p></a>"},
                     {u"b.xml"_qs, "<?xml version=\"1.0\"?><b><p>Второе</p></b>"}},
                    "<itemref idref=\"a\"/>")
            << QStringList{u"Первое"_qs};
    }
    void epubFallbacks() { compare(); }

    void svgText_data()
    {
        columns();
        // The same drawing must give the same two paragraphs in all three rows, whether it sits in
        // a chapter, is a spine item itself or is part of an HTML page.
        const QStringList drawn{u"Жили-были"_qs, u"дед да баба"_qs};
        QTest::newRow("inline SVG in an EPUB chapter")
            << u"i.epub"_qs << oneChapter("<p>Начало</p>" + kSvg + "<p>Конец</p>")
            << QStringList{u"Начало"_qs} + drawn + QStringList{u"Конец"_qs};
        // The drawing needs no fallback here: it is read directly, and the following chapter comes
        // after it in spine order.
        QTest::newRow("an SVG spine item")
            << u"s.epub"_qs
            << epub({{"pic", "pic.svg", "image/svg+xml"}, {"c2", "c2.xhtml", "application/xhtml+xml"}},
                    {{u"pic.svg"_qs, "<?xml version=\"1.0\"?>" + kSvg},
                     {u"c2.xhtml"_qs, documents::xhtml("<p>Дальше</p>")}},
                    "<itemref idref=\"pic\"/><itemref idref=\"c2\"/>")
            << drawn + QStringList{u"Дальше"_qs};
        QTest::newRow("inline SVG in an HTML page")
            << u"i.html"_qs
            << QByteArray("<html><head><meta charset=\"utf-8\"></head><body><p>Начало</p>") + kSvg
                   + "<p>Конец</p></body></html>"
            << QStringList{u"Начало"_qs} + drawn + QStringList{u"Конец"_qs};
    }
    void svgText() { compare(); }

    // A picture's words are read only where nothing else is, each as a
    // sentence of its own: a picture book's story, never a label glued to
    // the caption after it.
    void picturesWords_data()
    {
        columns();
        // The picture and its caption share a paragraph. Reading both would run the description
        // into the caption as "A wooden chairFigure 1".
        QTest::newRow("odt: a picture beside text gives no words")
            << u"t.odt"_qs
            << documents::zipBytes(documents::odt("<text:p>" + odtFrame("chair", "A wooden chair") + "Figure 1</text:p>"))
            << QStringList{u"Figure 1"_qs};
        // A full stop is added only where the words lack an end mark: Репка gets one, while the
        // description keeps its exclamation mark and nothing more.
        QTest::newRow("odt: a picture alone gives its title and description")
            << u"p.odt"_qs
            << documents::zipBytes(documents::odt("<text:p>" + odtFrame("Репка", "Дед тянет репку!") + "</text:p>"))
            << QStringList{u"Репка."_qs, u"Дед тянет репку!"_qs};
        // The caption is in another paragraph than the picture and still silences it, so the
        // decision reaches beyond a single paragraph.
        QTest::newRow("docx: a picture beside text gives no words")
            << u"t.docx"_qs << documents::zipBytes(documents::docx(docxPicture("Стул") + para("Рисунок 1")))
            << QStringList{u"Рисунок 1"_qs};
        QTest::newRow("docx: pictures alone give their descriptions")
            << u"p.docx"_qs
            << documents::zipBytes(documents::docx(docxPicture("Колобок на окне") + docxPicture("Колобок в лесу")))
            << QStringList{u"Колобок на окне."_qs, u"Колобок в лесу."_qs};
        // The decision is made chapter by chapter. The first has no text, so its one non-empty
        // description is read and the empty one gives no paragraph. The second has text of its
        // own, so Мышка from the picture is left out.
        QTest::newRow("epub: the chapter of pictures only reads them, the other chapter its text")
            << u"p.epub"_qs
            << documents::zipBytes(documents::epub(
                   {{"c1", "<div><img src=\"1.png\" alt=\"Курочка снесла яичко\"/><img src=\"2.png\" alt=\"\"/></div>"},
                    {"c2", "<h2>Глава</h2><p><img src=\"3.png\" alt=\"Мышка\"/>Мышка бежала.</p>"}},
                   "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>"))
            << QStringList{u"Курочка снесла яичко."_qs, u"H2 Глава"_qs, u"Мышка бежала."_qs};
        // The page title in the head does not count as text, or the pictures would stay silent.
        // The second tag checks upper-case names and single quotes, and its closing colon counts
        // as an end mark, so no full stop follows.
        QTest::newRow("html: a page of pictures")
            << u"p.html"_qs
            << QByteArray("<html><head><meta charset=\"utf-8\"><title>Альбом</title></head><body>"
                          "<img src=\"a.png\" alt=\"Море\"><IMG SRC=\"b.png\" ALT='Горы:'></body></html>")
            << QStringList{u"Море."_qs, u"Горы:"_qs};
        QTest::newRow("html: a picture beside text")
            << u"t.html"_qs
            << QByteArray("<html><body><p><img src=\"a.png\" alt=\"Море\">Подпись</p></body></html>")
            << QStringList{u"Подпись"_qs};
    }
    void picturesWords() { compare(); }

    void rtfEdges_data()
    {
        columns();
        // In the C++ source every backslash is doubled, so the file holds a single one. The mark
        // normally lets a reader skip an unknown destination, but pard is a known word, so the
        // text after it must stay visible.
        QTest::newRow("\\* before a word the reader knows hides nothing")
            << u"s.rtf"_qs << QByteArray("{\\rtf1\\ansi\\*\\pard Visible text\\par}")
            << QStringList{u"Visible text"_qs};
        // The skipped group includes the nested bold one, so hiding has to last until the matching
        // brace. The blanks on either side of the group meet, and only one of them is expected.
        QTest::newRow("\\* before an unknown destination hides only that group")
            << u"u.rtf"_qs
            << QByteArray("{\\rtf1\\ansi Start {\\*\\unknowndest hidden {\\b too}} end\\par}")
            << QStringList{u"Start end"_qs};
        // Without a break at each nested cell the words would run together as
        // "CoronararterieCalcium-Score".
        QTest::newRow("nested table cells and rows are breaks")
            << u"n.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\intbl Coronar\\nestcell arterie\\nestcell{\\*\\nesttableprops\\nestrow}"
                          "Calcium-Score\\cell\\row}")
            << QStringList{u"Coronar"_qs, u"arterie"_qs, u"Calcium-Score"_qs};
        // The brace that closes the document ends the reading, whatever bytes follow it.
        QTest::newRow("nothing after the document's closing brace")
            << u"e.rtf"_qs << QByteArray("{\\rtf1\\ansi Text\\par}\r\nRubbish after the end") << QStringList{u"Text"_qs};
    }
    void rtfEdges() { compare(); }

    void fb2Details_data()
    {
        columns();
        // Only the body paragraph is expected. Neither the book title nor the annotation may slip
        // in as text from this misplaced block.
        QTest::newRow("a title-info outside the description")
            << u"t.fb2"_qs
            << documents::fb2("<title-info><book-title>Лишнее</book-title><annotation><p>Аннотация</p></annotation>"
                              "</title-info><body><section><p>Текст</p></section></body>")
            << QStringList{u"Текст"_qs};
    }
    void fb2Details() { compare(); }

    void htmlCharset_data()
    {
        columns();
        // The bytes are plain ASCII in spite of the label. Taken as UTF-16, the first two letters,
        // 0x50 and 0x6C, would merge into one character, so the declared name must not be
        // believed.
        QTest::newRow("charset=unicode without a byte-order mark")
            << u"u.html"_qs
            << QByteArray("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=unicode\">"
                          "</head><body><p>Plain words</p></body></html>")
            << QStringList{u"Plain words"_qs};
        // The same holds for the short form of the meta tag with the proper encoding name in
        // capitals.
        QTest::newRow("charset=utf-16 without a byte-order mark")
            << u"w.html"_qs
            << QByteArray("<html><head><meta charset=\"UTF-16\"></head><body><p>More words</p></body></html>")
            << QStringList{u"More words"_qs};
    }
    void htmlCharset() { compare(); }

    void docxRubyAndChunks_data()
    {
        columns();
        // Only the base and the run after it are expected, joined without a space. The guide is
        // dropped, not moved elsewhere.
        QTest::newRow("a phonetic guide is not glued to its base")
            << u"r.docx"_qs
            << documents::zipBytes(documents::docx("<w:p>" + ruby("東京", "とうきょう") + "<w:r><w:t>へ行く</w:t></w:r></w:p>"))
            << QStringList{u"東京へ行く"_qs};
        // Each chunk must appear where its reference stands, between the surrounding paragraphs,
        // and a heading in the embedded page stays a heading. In the MHT page the equals sign at
        // the end of a line is a soft break, so the sentence continues without a gap.
        QTest::newRow("embedded HTML and MHT pages in their places")
            << u"c.docx"_qs
            << docxWithChunks(para("Перед") + altChunk(1) + para("Между") + altChunk(2) + para("После"),
                              {{u"afchunk.htm"_qs, "<html><head><meta charset=\"utf-8\"></head><body>"
                                                   "<h1>Вставка</h1><p>Текст вставки</p></body></html>"},
                               {u"afchunk.mht"_qs, kMht}})
            << QStringList{u"Перед"_qs, u"H1 Вставка"_qs, u"Текст вставки"_qs, u"Между"_qs,
                           u"Вторая страница, длинная строка"_qs, u"После"_qs};
        // The boundary parameter stands on a continuation line that begins with a tab, so the
        // header has to be unfolded before the boundary can be found.
        const QByteArray base64Mht = "MIME-Version: 1.0\r\nContent-Type: multipart/related;\r\n\tboundary=\"b1\"\r\n\r\n"
                                     "--b1\r\nContent-Type: text/html; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
            + QByteArray("<p>Страница в base64</p>").toBase64() + "\r\n--b1--\r\n";
        // The two references follow each other with no paragraph between them. The blank line in
        // the text chunk separates paragraphs and does not produce an empty one.
        QTest::newRow("a base64 MHT page and a text chunk")
            << u"b.docx"_qs
            << docxWithChunks(altChunk(1) + altChunk(2),
                              {{u"chunk.mht"_qs, base64Mht}, {u"chunk.txt"_qs, "Первая строка\r\n\r\nВторая строка\n"}})
            << QStringList{u"Страница в base64"_qs, u"Первая строка"_qs, u"Вторая строка"_qs};
        // No chunks are passed, so the relationships are empty and the third id leads nowhere. The
        // paragraphs on both sides must still be read, and the read still counts as complete.
        QTest::newRow("a chunk whose part is missing gives nothing")
            << u"m.docx"_qs << docxWithChunks(para("Один") + altChunk(3) + para("Два"), {})
            << QStringList{u"Один"_qs, u"Два"_qs};
    }
    void docxRubyAndChunks() { compare(); }

    void formulas_data()
    {
        columns();
        // The alternative text replaces the formula's tokens, so "x squared" is expected and not x
        // and 2 as well. The comma after the formula stays attached to it.
        const QByteArray withAlt = "<p>Since <math xmlns=\"http://www.w3.org/1998/Math/MathML\" alttext=\"x squared\">"
                                   "<msup><mi>x</mi><mn>2</mn></msup></math>, we stop.</p>";
        // With no alternative text the tokens are joined by spaces into "x = 2". The annotation
        // repeats the formula as TeX, and reading it too would say the formula twice.
        const QByteArray withoutAlt = "<p>Since <math xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow>"
                                      "<mi>x</mi><mo>=</mo><mn>2</mn></mrow>"
                                      "<annotation encoding=\"application/x-tex\">x=2</annotation></semantics></math>"
                                      ", we stop.</p>";
        QTest::newRow("epub: a formula's alternative text")
            << u"a.epub"_qs << oneChapter(withAlt) << QStringList{u"Since x squared, we stop."_qs};
        QTest::newRow("epub: a formula's tokens without its annotation")
            << u"t.epub"_qs << oneChapter(withoutAlt) << QStringList{u"Since x = 2, we stop."_qs};
        // The same fragments are used as XHTML and as HTML, so both ways of reading must agree.
        // Any change to them has to stay valid as XML.
        QTest::newRow("html: a formula's alternative text")
            << u"a.html"_qs << QByteArray("<html><body>" + withAlt + "</body></html>")
            << QStringList{u"Since x squared, we stop."_qs};
        QTest::newRow("html: a formula's tokens without its annotation")
            << u"t.html"_qs << QByteArray("<html><body>" + withoutAlt + "</body></html>")
            << QStringList{u"Since x = 2, we stop."_qs};
    }
    void formulas() { compare(); }
};

// These tests run with an application object in place, which QTEST_APPLESS_MAIN would not create.
QTEST_MAIN(TestDocumentEdges)
#include "tst_documentedges.moc"
