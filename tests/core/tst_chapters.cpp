// The table of contents of real books and of small generated documents:
// each format's own table or headings, at their places in the text.

#include "support/Corpus.h"
#include "support/Documents.h"
#include "text/ExtractDocumentText.h"
#include "text/TextHeadings.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// What one extraction yields, kept together because the contents entries hold positions that make
// sense only against this text.
struct Extracted
{
    QString text; // line breaks as CR LF, as the window counts them
    QList<ContentsEntry> contents;
};

Extracted extract(const QString &path)
{
    QStringList lines;
    extraction::Sink sink;
    // The view is copied into a string of its own, since nothing here says that the characters
    // outlive the callback.
    sink.append = [&lines](QStringView line) { lines.append(line.toString()); };
    const extraction::Result result = extraction::ExtractDocumentText(path, sink);
    // Joining puts a break between lines and none after the last. Each break adds 2 to the
    // positions, so a line after «Глава» starts at 5 + 2 = 7.
    return {lines.join(u"\r\n"_qs), result.info.contents};
}

QString describe(const QList<ContentsEntry> &contents, qsizetype first, qsizetype count)
{
    QStringList out;
    // The end is clamped to the list, so asking for 3 entries from index 13 of 15 gives the last
    // two instead of reading past the end.
    for (qsizetype i = first; i < qMin(contents.size(), first + count); ++i)
        out.append(QStringLiteral("%1 %2").arg(contents[i].level).arg(contents[i].title));
    return out.join(u" | "_qs);
}

// A PDF string of any text: UTF-16 with its byte order mark, in hex.
QByteArray pdfText(const QString &text)
{
    // The mark FE FF announces big-endian order, which is why the loop puts the high byte first:
    // «С», U+0421, becomes 04 21 and then the hex digits 0421.
    QByteArray utf16 = "\xFE\xFF";
    for (const QChar c : text)
        utf16 += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
    return "<" + utf16.toHex() + ">";
}

// A PDF of pages of lines, each line 40 points under the one before from
// the top of an A4 page. The catalog gets the entries given; further
// objects are numbered from 4 + 2 * pages, page i (from 0) is 4 + 2 * i.
QByteArray pdfOfPages(const QList<QList<QByteArray>> &pages, const QByteArray &catalog,
                      const QList<QByteArray> &more)
{
    QByteArray kids;
    // Objects 1 to 3 are the catalog, the page tree and the font. Each page then takes two
    // numbers, itself and its content: page 0 is 4 and 5, page 1 is 6 and 7.
    for (int i = 0; i < pages.size(); ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R " + catalog + " >>",
                              "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>",
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    for (const QList<QByteArray> &lines : pages) {
        QByteArray content;
        // The height is counted from the bottom of the page, as PDF does, and starts again at 800
        // for each page.
        int y = 800;
        for (const QByteArray &line : lines) {
            // Each line has its own BT and ET, so Td gives an absolute place and not a step from
            // the line before. The text goes in unescaped, so it must not hold a backslash or an
            // unmatched bracket.
            content += "BT /F1 12 Tf 72 " + QByteArray::number(y) + " Td (" + line + ") Tj ET\n";
            // The fifth line stands at 800 - 4 * 40 = 640, so an outline entry that points to
            // height 655 lands just above it. Changing the step or the start shifts such targets.
            y -= 40;
        }
        // The size is read before this page is added. For the second page it is 5, so the page
        // becomes object 6 and its content object 5 + 2 = 7.
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents "
                       + QByteArray::number(objects.size() + 2) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>"
                << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    }
    // Extra objects follow the pages, which fixes their numbers: after three pages the first is
    // 10, the number that the catalog entries in the rows below refer to.
    return documents::pdf(objects + more);
}

// An outline of the given items (each the inside of its dictionary, without
// its links), the root numbered first after the pages.
QList<QByteArray> pdfOutline(int pages, const QList<QByteArray> &items)
{
    // Must agree with the numbering of pdfOfPages, and the outline must be the first of its extra
    // objects, or the links point to the wrong ones.
    const int root = 4 + 2 * pages;
    auto ref = [](int n) { return QByteArray::number(n) + " 0 R"; };
    // The items follow the root directly, from root + 1 to root + size. At least one is needed,
    // otherwise /First would name an object that is not there.
    QList<QByteArray> objects{"<< /Type /Outlines /First " + ref(root + 1) + " /Last " + ref(root + int(items.size()))
                              + " /Count " + QByteArray::number(items.size()) + " >>"};
    // Item i is object root + 1 + i, so its neighbours are root + i and root + i + 2. With root 10
    // and two items, 11 gets /Next 12 and 12 gets /Prev 11; the outer ends get no link.
    for (int i = 0; i < items.size(); ++i)
        objects << "<< " + items[i] + " /Parent " + ref(root) + (i > 0 ? " /Prev " + ref(root + i) : QByteArray())
                       + (i + 1 < items.size() ? " /Next " + ref(root + i + 2) : QByteArray()) + " >>";
    return objects;
}

} // namespace

// Each test takes its documents from data rows, extracts them or searches them for headings, and
// compares levels, titles and places. Rows with generated input state exact positions; those for
// real books check samples of the list and rules that the whole list must keep.
class TestChapters : public QObject
{
    Q_OBJECT

private slots:
    void corpusBooks_data()
    {
        QTest::addColumn<QString>("file");
        // -1 leaves the exact number unchecked; at least 3 entries are required all the same.
        QTest::addColumn<int>("count");
        // Index of the first entry to compare with the list in entries, of which up to three are
        // taken.
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<bool>("titlesInText"); // each title begins its place
        // Starts at index 1, so the first entry of the table is not compared. The levels need not
        // begin at the shallowest: a 2 comes before the two entries of level 1.
        QTest::newRow("EPUB 2, NCX") << "documents/epub/ebookreader_mayakovskiy-opf2.epub" << -1 << 1
                                     << "2 Ночь | 1 Утро | 1 Порт" << false;
        QTest::newRow("EPUB 3, nav") << "documents/epub/ebookreader_epub3-opf3_childrens_literature.epub" << -1 << 0
                                     << "1 SECTION IV FAIRY STORIES—MODERN FANTASTIC TALES | 2 BIBLIOGRAPHY | 2 INTRODUCTORY"
                                     << false;
        // With no entries given, the titles are not compared with a list, but each must still
        // begin at its own place in the text.
        QTest::newRow("FB2 sections") << "documents/fb2/ebookreader_mayakovskiy.fb2" << -1 << 0
                                      << "" << true;
        // The line after the heading names the chapter; the appendix's
        // chapter is one too.
        QTest::newRow("Капитанская дочка") << "books/pushkin_kapitanskaya_dochka.utf8.txt" << 15 << 0
                                           << "1 ГЛАВА I. СЕРЖАНТ ГВАРДИИ | 1 ГЛАВА II. ВОЖАТЫЙ | 1 ГЛАВА III. КРЕПОСТЬ"
                                           << true;
        // Index 13 is the fourteenth of 15 chapters, so just two entries remain and the expected
        // text has two.
        QTest::newRow("Капитанская дочка, appendix") << "books/pushkin_kapitanskaya_dochka.utf8.txt" << 15 << 13
                                                     << "1 ГЛАВА XIV. СУД | 1 ПРОПУЩЕННАЯ ГЛАВА" << true;
        QTest::newRow("Каштанка") << "books/chekhov_kashtanka.utf8.txt" << 7 << 0
                                  << "1 Глава первая. Дурное поведение | 1 Глава вторая. Таинственный незнакомец"
                                     " | 1 Глава третья. Новое, очень приятное знакомство"
                                  << true;
        QTest::newRow("Анна Каренина") << "books/tolstoy_anna_karenina.utf8.txt" << -1 << 0
                                       << "1 Часть первая | 2 I | 2 II" << true;
        // Saved from the plain text: its chapters are lines that read as headings.
        QTest::newRow("DOCX of heading lines") << "documents/derived/derived_pushkin_kapitanskaya_dochka.docx"
                                               << 15 << 0
                                               << "1 ГЛАВА I. СЕРЖАНТ ГВАРДИИ | 1 ГЛАВА II. ВОЖАТЫЙ | 1 ГЛАВА III. КРЕПОСТЬ"
                                               << true;
    }

    void corpusBooks()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(int, from);
        QFETCH(QString, entries);
        QFETCH(bool, titlesInText);
        const QString path = corpus::path(file);
        // The corpus is optional: an empty path skips the row instead of failing it.
        if (path.isEmpty())
            QSKIP("the shared corpus is not available");
        const Extracted book = extract(path);
        QVERIFY(book.contents.size() >= 3);
        if (count >= 0)
            QCOMPARE(book.contents.size(), count);
        if (!entries.isEmpty())
            QCOMPARE(describe(book.contents, from, 3), entries);
        // Starting below zero lets the first entry stand at position 0.
        qint64 previous = -1;
        for (const ContentsEntry &e : book.contents) {
            // Places may repeat, as when two entries open the same spot, but may not go back; each
            // must lie inside the text, not at its end.
            QVERIFY2(e.position >= previous && e.position < book.text.size(), qPrintable(e.title));
            QVERIFY(e.level >= 0 && e.level <= 3);
            // A title of several paragraphs begins with the first.
            if (titlesInText) {
                // A joined title does not occur in the text as it stands: «ГЛАВА I. СЕРЖАНТ
                // ГВАРДИИ» is two lines there. So the text is cut at its first break, leaving
                // «ГЛАВА I», and its spaces are evened out before the comparison.
                const QString first = book.text.mid(e.position, e.title.size()).section(u"\r\n"_qs, 0, 0).simplified();
                // The test for emptiness matters, because each title starts with an empty string
                // and a place on a blank line would pass.
                QVERIFY2(!first.isEmpty() && e.title.startsWith(first), qPrintable(e.title));
            }
            previous = e.position;
        }
    }

    // Each format's own marks of its headings, three levels from the
    // book's shallowest kept.
    void generatedDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected"); // level, position, title
        // Builds one paragraph with a named style. The text is put into the XML as it is, so it
        // must not hold characters that need escaping.
        auto para = [](const QByteArray &style, const QByteArray &text) {
            return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
        };
        // Positions add 2 for each break: «Глава» 5 + 2 and «Текст.» 6 + 2 put «Сцена» at 15, and
        // «Сцена» and «Пункт» take 7 each, so «Три» is at 29. Heading 4 is below the three levels
        // kept, while outlineLvl counts from 0, so 2 means level 3.
        QTest::newRow("DOCX Heading 1-4") << "a.docx"
            << documents::zipBytes(documents::docx(para("Heading1", "Глава") + para("Normal", "Текст.")
                                                   + para("Heading2", "Сцена") + para("Heading4", "Пункт")
                                                   + "<w:p><w:pPr><w:outlineLvl w:val=\"2\"/></w:pPr><w:r><w:t>Три</w:t></w:r></w:p>"))
            << "1 0 Глава | 2 15 Сцена | 3 29 Три";
        // The level follows the tag and gaps are not closed: with no h2 present, h3 is still level
        // 3, and h4 is left out.
        QTest::newRow("HTML h1-h4") << "a.html"
            << QByteArray("<html><body><h1>Один</h1><p>Да.</p><h3>Три</h3><h4>Четыре</h4></body></html>")
            << "1 0 Один | 3 11 Три";
        // outlinelevel counts from 0, so 0 and 1 become levels 1 and 2. «Sub» starts after 4 + 2
        // and 5 + 2 characters, at 13.
        QTest::newRow("RTF outline levels") << "a.rtf"
            << QByteArray("{\\rtf1\\ansi\\pard\\outlinelevel0 Part\\par\\pard Body.\\par\\pard\\outlinelevel1 Sub\\par}")
            << "1 0 Part | 2 13 Sub";
        // Two pages and an outline that names them.
        auto stream = [](const QByteArray &content) {
            // /Length covers the content alone; the line break before endstream is not part of it.
            return "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
        };
        // The font is named as object 7, which fits the hand-numbered list of the next row only.
        auto page = [](const QByteArray &contents) {
            return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + contents
                + " /Resources << /Font << /F1 7 0 R >> >> >>";
        };
        QTest::newRow("PDF outline") << "a.pdf"
            << documents::pdf({"<< /Type /Catalog /Pages 2 0 R /Outlines 8 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
                               page("4 0 R"), stream("BT /F1 12 Tf 72 700 Td (Opening) Tj 0 -40 Td (Body one.) Tj ET"),
                               page("6 0 R"), stream("BT /F1 12 Tf 72 700 Td (Closing) Tj 0 -40 Td (Body two.) Tj ET"),
                               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                               "<< /Type /Outlines /First 9 0 R /Last 10 0 R /Count 2 >>",
                               "<< /Title (Opening) /Parent 8 0 R /Next 10 0 R /Dest [3 0 R /Fit] >>",
                               "<< /Title (Closing) /Parent 8 0 R /Prev 9 0 R /Dest [5 0 R /Fit] >>"})
            << "1 0 Opening | 1 20 Closing";
        // A law's outline names its articles otherwise than their headings:
        // each entry goes to the page it opens.
        const QList<QList<QByteArray>> threePages{{"Preface", "Some words."}, {"Art. 1", "Body two."},
                                                  {"Art. 2", "Body three."}};
        // The titles do not occur in the text, so just the destinations can place them. The first
        // page takes 7 + 2 + 11 + 2 = 22 characters, and the second another 6 + 2 + 9 + 2 = 19,
        // which gives 41.
        QTest::newRow("PDF outline titles not in the text") << "a.pdf"
            << pdfOfPages(threePages, "/Outlines 10 0 R",
                          pdfOutline(3, {"/Title " + pdfText(u"Статья первая. О деле"_qs) + " /Dest [6 0 R /XYZ 0 842 0]",
                                         "/Title " + pdfText(u"Статья вторая"_qs) + " /Dest [8 0 R /Fit]"}))
            << "1 22 Статья первая. О деле | 1 41 Статья вторая";
        // Destinations named in the document's name tree and in its older
        // dictionary of names; an entry without one is placed by its title.
        const QList<QByteArray> byName{"/Title (Preface) /A << /S /URI /URI (http://example.org) >>",
                                       "/Title (By name) /Dest (two)", "/Title (By action) /A << /S /GoTo /D (three) >>"};
        // Names in a name tree have to be sorted, hence three before two. The URI entry leads out
        // of the document, so it is placed by its title, at 0.
        QTest::newRow("PDF outline to destinations in the name tree") << "a.pdf"
            << pdfOfPages(threePages,
                          "/Outlines 10 0 R /Names << /Dests << /Names [(three) [8 0 R /Fit] (two) [6 0 R /XYZ 0 842 0]] >> >>",
                          pdfOutline(3, byName))
            << "1 0 Preface | 1 22 By name | 1 41 By action";
        // Here one name leads straight to an array and the other to a dictionary with the array
        // under /D; both forms must be followed.
        QTest::newRow("PDF outline to destinations in the catalog") << "a.pdf"
            << pdfOfPages(threePages, "/Outlines 10 0 R /Dests << /three [8 0 R /Fit] /two << /D [6 0 R /Fit] >> >>",
                          pdfOutline(3, {byName[0], "/Title (By name) /Dest /two",
                                         "/Title (By action) /A << /S /GoTo /D /three >>"}))
            << "1 0 Preface | 1 22 By name | 1 41 By action";
        // On its page an entry goes to the line under its height (each
        // article a paragraph of two lines here).
        QTest::newRow("PDF outline to a place on the page") << "a.pdf"
            << pdfOfPages({{"Art. 1", "One.", "Art. 2", "Two.", "Art. 3", "Three.", "Art. 4", "Four."}},
                          "/Outlines 6 0 R",
                          pdfOutline(1, {"/Title (First) /Dest [4 0 R /XYZ 0 815 0]",
                                         "/Title (Third) /Dest [4 0 R /XYZ 0 655 0]"}))
            << "1 0 First | 1 26 Third";
        // A title of several paragraphs is one chapter.
        QTest::newRow("FB2 title of two paragraphs") << "a.fb2"
            << documents::fb2("<body><section><title><p>Глава 1</p><p>Сказка</p></title><p>Текст.</p></section>"
                              "<section><title><p>Глава 2.</p><p>Быль</p></title><p>Ещё.</p></section>"
                              "<section><title><p>Глава 3</p></title><p>Всё.</p></section></body>")
            << "1 0 Глава 1. Сказка | 1 25 Глава 2. Быль | 1 47 Глава 3";
        // The body's own title names the author and the book: no chapter.
        QTest::newRow("FB2 body title") << "a.fb2"
            << documents::fb2("<body><title><p>Автор</p><p>Книга</p></title><section><title><p>Глава 1</p>"
                              "</title><p>Текст.</p></section></body>")
            << "1 14 Глава 1";
        // A book saved from plain text names its chapters on the line after.
        QTest::newRow("DOCX heading lines and their names") << "a.docx"
            << documents::zipBytes(documents::docx(para("Normal", "Глава первая") + para("Normal", "Дурное поведение")
                                                   + para("Normal", "Текст.") + para("Normal", "Глава вторая")
                                                   + para("Normal", "Утро")))
            << "1 0 Глава первая. Дурное поведение | 1 40 Глава вторая";
        // The break inside the heading stays a line break in the text, so «Глава» starts at 5 + 2
        // + 6 + 2 = 15, while the title joins the two parts with a full stop.
        QTest::newRow("HTML heading broken into lines") << "a.html"
            << QByteArray("<html><body><h1>Часть<br>первая</h1><h2>Глава</h2><p>Да.</p></body></html>")
            << "1 0 Часть. первая | 2 15 Глава";
        // The levels the book has, from its shallowest.
        QTest::newRow("HTML h4-h6 only") << "a.html"
            << QByteArray("<html><body><h4>Один</h4><p>Да.</p><h5>Два</h5><h6>Три</h6></body></html>")
            << "1 0 Один | 2 11 Два | 3 16 Три";
        // The shallowest level is sought in the whole book, not in each chapter: h2 in the second
        // makes h2 to h4 the three levels kept, so h5 and h6 drop out even in the first.
        QTest::newRow("EPUB: three levels from the shallowest") << "a.epub"
            << documents::zipBytes(documents::epub({{"c1", "<h5>Глава</h5><p>Да.</p><h6>Сцена</h6>"},
                                                    {"c2", "<h2>Том</h2><h5>Глава</h5>"}},
                                                   "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>"))
            << "1 19 Том";
        // With no table to read, the headings serve instead; h2 is the shallowest one here and so
        // becomes level 1.
        QTest::newRow("EPUB without a table: headings") << "a.epub"
            << documents::zipBytes(documents::epub({{"c1", "<p>Да.</p><h2>Начало</h2>"}}, "<itemref idref=\"c1\"/>"))
            << "1 5 Начало";
    }

    void generatedDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(documents::writeFile(path, bytes));
        QStringList got;
        for (const ContentsEntry &e : extract(path).contents)
            got.append(QStringLiteral("%1 %2 %3").arg(e.level).arg(e.position).arg(e.title));
        QCOMPARE(got.join(u" | "_qs), expected);
    }

    // An outline nested far deeper than poppler's recursion can go is read
    // as deep as the table of contents goes, and the book's text whole.
    void deepPdfOutline()
    {
        constexpr int kDepth = 200000;
        QList<QByteArray> items;
        for (int i = 0; i < kDepth; ++i) {
            const QByteArray self = QByteArray::number(7 + i);
            // Objects 1 to 5 are the fixed ones and a single page with its content, so the root is
            // 6 and item i is 7 + i. Each item is the only child of the one before, whose number
            // is 6 + i; for the first that is the root.
            items << "<< /Title (Level " + QByteArray::number(i + 1) + ") /Parent " + QByteArray::number(6 + i)
                         + " 0 R /Dest [4 0 R /Fit]"
                         + (i + 1 < kDepth ? " /First " + QByteArray::number(8 + i) + " 0 R /Last "
                                                 + QByteArray::number(8 + i) + " 0 R /Count 1"
                                           : QByteArray())
                         + " >>";
        }
        items.prepend("<< /Type /Outlines /First 7 0 R /Last 7 0 R /Count 1 >>");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deep.pdf"_qs);
        QVERIFY(documents::writeFile(path, pdfOfPages({{"Opening line.", "The end."}}, "/Outlines 6 0 R", items)));
        const Extracted got = extract(path);
        QCOMPARE(got.text, u"Opening line. The end."_qs);
        // Five entries are asked for and three expected, so the comparison also shows that nothing
        // follows the third level.
        QCOMPARE(describe(got.contents, 0, 5), u"1 Level 1 | 2 Level 2 | 3 Level 3"_qs);
    }

    void headingLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // «глава 3» in lower case and «Глава» without a number are passed over, but their lengths
        // still count: 17 + 17 + 9 + 7 puts the last heading at 50.
        QTest::newRow("chapters") << "ГЛАВА I\nТекст.\nГлава 2. Дорога\nглава 3\nГлава\nГЛАВА XIV"
                                  << "1 0 ГЛАВА I | 1 17 Глава 2. Дорога | 1 50 ГЛАВА XIV";
        // A numeral alone on its line counts here only after an empty line. «II» directly follows
        // text and is left out, as is the «I» that ends a sentence.
        QTest::newRow("parts and numerals") << "Часть первая\n\nI\n\nТекст. I\nII\n\nIII"
                                            << "1 0 Часть первая | 2 16 I | 2 37 III";
        // The word or numeral that opens a heading is not enough: running text after it, a word
        // before it or a mere asterisk gives no entry.
        QTest::newRow("no headings") << "Глава семьи пришёл.\nЧасть текста.\nXI век.\nВот глава\nГлава *" << "";
        // The line after a heading of its number alone names the chapter.
        QTest::newRow("named chapters")
            << "  Глава первая\n  Дурное поведение\n \n  Молодая собака.\nГЛАВА II\nВОЖАТЫЙ\n— Сторона.\n"
               "Глава 3:\n«Дуэль»\nТекст."
            << "1 0 Глава первая. Дурное поведение | 1 58 ГЛАВА II. ВОЖАТЫЙ | 1 89 Глава 3: «Дуэль»";
        // A chapter's first sentence stays its text.
        QTest::newRow("first sentences are no names")
            << "Глава 1\nБыло утро.\nГлава 2\n— Кто там?\nГлава 3\nОтец мой служил при графе\nи вышел в отставку.\n"
               "Глава 4\nОтец мой Андрей Петрович Гринев в молодости своей служил при графе\nТекст.\n"
               "Глава 5. Дорога\nЛес\nТекст.\nГлава 6\nзаря была\nТекст.\nГлава 7\nКонец"
            << "1 0 Глава 1 | 1 21 Глава 2 | 1 42 Глава 3 | 1 99 Глава 4 | 1 184 Глава 5. Дорога | "
               "1 214 Глава 6 | 1 242 Глава 7";
        // A word that qualifies the heading's, a footnote's mark after it.
        QTest::newRow("qualified heading") << "ПРИЛОЖЕНИЕ\nПРОПУЩЕННАЯ ГЛАВА *\nМы приближались к Волге.\n"
                                              "Часть вторая\nТекст.\nЗаключительная глава\nТекст."
                                           << "2 12 ПРОПУЩЕННАЯ ГЛАВА | 1 59 Часть вторая | 2 81 Заключительная глава";
    }

    void headingLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QStringList got;
        // The input separates lines with a single \n, yet the positions returned count each break
        // as two, like those of extracted documents.
        for (const ContentsEntry &e : textheadings::find(text))
            got.append(QStringLiteral("%1 %2 %3").arg(e.level).arg(e.position).arg(e.title));
        // Comparing one joined string also catches missing, extra and reordered entries; for text
        // without headings it is empty.
        QCOMPARE(got.join(u" | "_qs), expected);
    }
};

QTEST_GUILESS_MAIN(TestChapters)
#include "tst_chapters.moc"
