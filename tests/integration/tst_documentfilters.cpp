/*
 * Feeds documents of many formats through text extraction and compares the lines, and often the
 * outcome and its message, with what a reader should get. Most documents are built in memory by
 * the data functions, written under a fresh name in a temporary directory and then extracted from
 * disk; the rest come from a shared corpus and are skipped when it is absent. The two extract()
 * helpers collect the lines that the sink receives, while tests that need to stop an extraction
 * set up their own sink. Other tests go below that level, to the choice of a reader and to the
 * size limits of ZipReader.
 */
#include "support/Corpus.h"
#include "support/Documents.h"
#include "support/HostileDocuments.h"
#include "text/ExtractDocumentText.h"
#include "text/ReaderLoader.h"
#include "text/ZipReader.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QSet>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using documents::Entries;

// Lets QVariant hold a ReadOutcome, which the outcome column of partlyReadDocuments_data() needs.
Q_DECLARE_METATYPE(ReadOutcome)

namespace {

// The document's lines into *lines, and how its extraction ended.
extraction::Result extract(const QString &path, QStringList *lines)
{
    // A sink with nothing but append: no event handling and no way to stop. The view is turned
    // into a string at once, because it does not own its characters. The list must outlive the
    // call.
    extraction::Sink sink;
    sink.append = [lines](QStringView line) { lines->append(line.toString()); };
    return extraction::ExtractDocumentText(path, sink);
}

QStringList extract(const QString &path)
{
    // Drops the outcome, so tests that use this form notice lost text but not whether the reader
    // reported it.
    QStringList lines;
    extract(path, &lines);
    return lines;
}

} // namespace

// The tests share no documents, just the temporary directory and a counter that keeps their file
// names apart. Most come in pairs: a _data function fills the table, and the function of the same
// name runs once for each row.
class TestDocumentReaders : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_serial = 0;

    // Gives a new path on each call, such as 7book.pdf, and creates nothing there. The number goes
    // in front so that the extension, which can decide the reader, stays intact, and rows that use
    // the same name do not collide.
    QString file(const QString &name) { return m_dir.filePath(QString::number(++m_serial) + name); }
    // The processes this one has started and not yet reaped.
    static QStringList childProcesses()
    {
        QStringList children;
        // Linux lists children under the thread that started them, so all threads have to be
        // visited. A process that has ended but has not been waited for is still listed. A thread
        // whose list cannot be opened adds nothing.
        for (const QString &task : QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile list(u"/proc/self/task/"_qs + task + u"/children"_qs);
            if (list.open(QIODevice::ReadOnly))
                children += QString::fromLatin1(list.readAll()).split(u' ', Qt::SkipEmptyParts);
        }
        return children;
    }

    // The archive with a byte in the middle of member's compressed data
    // turned over, as a bad copy leaves it.
    static QByteArray corruptMember(QByteArray zip, const QByteArray &member)
    {
        // The first occurrence of the name is taken for the one in the member's local header,
        // which has 30 fixed bytes before the name. The signature check confirms it. A name that
        // is absent gives -1, hence a negative header and an empty result.
        const qsizetype name = zip.indexOf(member);
        const qsizetype header = name - 30;
        if (header < 0 || !zip.mid(header).startsWith("PK\x03\x04"))
            return {};
        // ZIP fields are little-endian. The casts to uchar keep bytes from 0x80 up from being
        // sign-extended and spoiling the sum.
        const auto u16 = [&](qsizetype at) { return uchar(zip[at]) | uchar(zip[at + 1]) << 8; };
        // The data begins after the name and the extra field, whose lengths are stored at offsets
        // 26 and 28 of the header.
        const qsizetype data = name + u16(header + 26) + u16(header + 28);
        // The compressed size, put together from two halves. The archive has to store it in the
        // local header and not in a descriptor after the data, or the middle would be computed
        // from 0.
        const qsizetype size = qsizetype(u16(header + 18)) | qsizetype(u16(header + 20)) << 16;
        // XOR with a nonzero mask is certain to change the byte, whatever it was. The headers stay
        // intact, so the member is still found and the damage shows only when it is unpacked.
        zip[data + size / 2] = char(zip[data + size / 2] ^ 0x55);
        return zip;
    }
    // The archive is written to a file and read back, so that rows can hold it as bytes. A failed
    // write gives an empty array, which formats() rejects before extracting anything.
    QByteArray zipBytes(const Entries &entries)
    {
        const QString path = file(u".zip"_qs);
        return documents::writeZip(path, entries) ? documents::readFile(path) : QByteArray();
    }

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");

        // The tab reads as a space and the line break starts a new line. Table cells give a line
        // each, and the empty paragraph gives none. The space at the end of "Какие то " has to
        // survive the note mark and the deleted run that follow it.
        QTest::newRow("docx: paragraphs, tabs, tables; notes and deletions left out")
            << u"книга.docx"_qs
            << zipBytes(documents::docx(
                   "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Глава</w:t></w:r>"
                   "<w:r><w:tab/><w:t>1</w:t></w:r></w:p>"
                   "<w:p><w:r><w:t xml:space=\"preserve\">Какие то </w:t></w:r>"
                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                   "<w:del><w:r><w:delText>стёртое </w:delText></w:r></w:del>"
                   "<w:r><w:t>определения</w:t></w:r></w:p>"
                   "<w:p/>"
                   "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Иванов</w:t></w:r></w:p></w:tc>"
                   "<w:tc><w:p><w:r><w:t>Иван</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                   "<w:p><w:r><w:t>Строка</w:t><w:br/><w:t>перенос &amp; всё</w:t></w:r></w:p>"))
            << QStringList{u"Глава 1"_qs, u"Какие то определения"_qs, u"Иванов"_qs, u"Иван"_qs,
                           u"Строка"_qs, u"перенос & всё"_qs};

        // The double space in the heading and the three spaces of text:s both come out as one. The
        // note sits in the middle of the paragraph, and the text on either side of it has to join
        // up.
        QTest::newRow("odt: headings, spaces, notes left out")
            << u"книга.odt"_qs
            << zipBytes(documents::odt(
                   "<text:h text:outline-level=\"1\">Глава  <text:span>первая</text:span></text:h>"
                   "<text:p>Какие<text:s text:c=\"3\"/>то<text:note><text:note-citation>1</text:note-citation>"
                   "<text:note-body><text:p>Сноска</text:p></text:note-body></text:note> определения"
                   "<text:line-break/>и стихи</text:p>"
                   "<text:list><text:list-item><text:p>пункт</text:p></text:list-item></text:list>"))
            << QStringList{u"Глава первая"_qs, u"Какие то определения"_qs, u"и стихи"_qs, u"пункт"_qs};

        // The spine puts the second chapter first, against the order of the manifest. The notes
        // file is marked as not linear and is left out, as is the link to it. The non-breaking
        // space is kept and not turned into a plain one.
        QTest::newRow("epub: spine order, notes and head left out, HTML entities")
            << u"книга.epub"_qs
            << zipBytes(documents::epub(
                   {{"first", "<h1>Первая</h1><p>Один&nbsp;раз<a epub:type=\"noteref\" href=\"notes.xhtml#n1\">1</a>.</p>"},
                    {"second", "<div><p>Вторая<br/>строка</p></div><script>var x = 1;</script>"},
                    {"notes", "<p>Примечание</p>"}},
                   "<itemref idref=\"second\"/><itemref idref=\"first\"/>"
                   "<itemref idref=\"notes\" linear=\"no\"/>"))
            << QStringList{u"Вторая"_qs, u"строка"_qs, u"Первая"_qs, u"Один\u00A0раз."_qs};

        // Shared by the plain and the zipped row. The note link stands between a word and its
        // comma, so leaving out "[1]" must not leave a gap. The second body is recognised as notes
        // by its name.
        const QByteArray fb2Bodies =
            "<body><title><p>Евгений Онегин</p></title>"
            "<epigraph><p>Pétri de vanité</p><text-author>Из письма</text-author></epigraph>"
            "<section><poem><stanza><v>Мой дядя самых честных правил,</v>"
            "<v>Когда не в шутку <emphasis>занемог</emphasis><a l:href=\"#n1\" type=\"note\">[1]</a>,</v>"
            "</stanza></poem></section></body>"
            "<body name=\"notes\"><section id=\"n1\"><p>Примечание</p></section></body>";
        const QStringList fb2Lines{u"Евгений Онегин"_qs, u"Pétri de vanité"_qs, u"Из письма"_qs,
                                   u"Мой дядя самых честных правил,"_qs,
                                   u"Когда не в шутку занемог,"_qs};
        QTest::newRow("fb2: body, verse; description, binary and notes left out")
            << u"книга.fb2"_qs << documents::fb2(fb2Bodies) << fb2Lines;
        QTest::newRow("fb2 in cp1251")
            << u"книга.fb2"_qs
            << documents::fb2("<body><section><p>\xD2\xE5\xEA\xF1\xF2</p></section></body>", "windows-1251")
            << QStringList{u"Текст"_qs};
        // XML without a declaration counts as UTF-8, but these bytes are not valid UTF-8, so the
        // encoding has to be found from the text itself.
        QTest::newRow("fb2 in cp1251 that does not say so")
            << u"old.fb2"_qs
            << QByteArray("<FictionBook><body><section><p>\xD2\xE5\xEA\xF1\xF2</p></section></body></FictionBook>")
            << QStringList{u"Текст"_qs};
        QTest::newRow("fb2 zipped") << u"книга.fb2.zip"_qs
                                    << zipBytes({{u"onegin.fb2"_qs, documents::fb2(fb2Bodies)}})
                                    << fb2Lines;
        // The named quotation marks are known from HTML though the file declares nothing. The
        // unknown &Version; disappears, and the two spaces around it close up into one.
        QTest::newRow("fb2 with an undeclared entity")
            << u"help.fb2"_qs
            << documents::fb2("<body><section><p>Версия &Version; &#8211; &laquo;готова&raquo;</p></section></body>")
            << QStringList{u"Версия – «готова»"_qs};

        // One page with the things that must not be read: window title, style, script and a
        // comment with a paragraph in it. It also has a line break in the source, which becomes a
        // space, and loose text after a paragraph, which becomes a line of its own.
        const QByteArray page = "<html><head><title>Заголовок окна</title><style>p{color:red}</style>"
                                "<script>document.write('<p>нет</p>')</script></head><body>"
                                "<!-- <p>комментарий</p> --><h1>Глава 1</h1><p>Первый &laquo;абзац&raquo;,\n"
                                "  две   строки</p>текст<br>после &#1025;&#x451; 1 &lt; 2</body></html>";
        // The first six characters are the opening html tag, so the meta element is put in right
        // behind it.
        QTest::newRow("html utf-8 with meta")
            << u"page.html"_qs << (page.left(6) + "<meta charset=\"utf-8\">" + page.mid(6))
            << QStringList{u"Глава 1"_qs, u"Первый «абзац», две строки"_qs, u"текст"_qs, u"после Ёё 1 < 2"_qs};
        QTest::newRow("html cp1251 without meta")
            << u"page.htm"_qs << QByteArray("<p>\xCF\xF0\xE8\xEC\xE5\xF0 \xE4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xE0</p>")
            << QStringList{u"Пример документа"_qs};
        // The same sentence as in the row above, in other bytes. Both are Cyrillic in either
        // encoding, so the detection has to tell real words from a jumble of letters.
        QTest::newRow("html koi8-r without meta")
            << u"page.html"_qs << QByteArray("<p>\xF0\xD2\xC9\xCD\xC5\xD2 \xC4\xCF\xCB\xD5\xCD\xC5\xCE\xD4\xC1</p>")
            << QStringList{u"Пример документа"_qs};
        // Two letters are too little to detect anything by: the same bytes read as "бв" in
        // windows-1251. The declaration has to decide.
        QTest::newRow("html koi8-r declared")
            << u"page.html"_qs
            << QByteArray("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"><p>\xE1\xE2</p>")
            << QStringList{u"АБ"_qs};

        QTest::newRow("rtf: code page, escapes, destinations left out")
            << u"doc.rtf"_qs
            << QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}"
                          "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}"
                          "{\\info{\\title \\'c7\\'e0\\'e3\\'ee\\'eb\\'ee\\'e2\\'ee\\'ea}}"
                          "{\\*\\generator Writer;}\\pard\\plain \\'cf\\'f0\\'e8\\'ec\\'e5\\'f0\\par\n"
                          "\\uc1\\u1044\\'3f\\u1072\\'3f{\\pict\\pngblip 89504e47}\\tab \\{1\\}"
                          "{\\footnote \\'f1\\'ed\\'ee\\'f1\\'ea\\'e0}\\emdash\\~\\u1105?\\par"
                          "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt \\'f1\\'f1\\'fb\\'eb\\'ea\\'e0}}}")
            << QStringList{u"Пример"_qs, u"Да {1}—\u00A0ё"_qs, u"ссылка"_qs};

        // The content decides where it can; the name only where it cannot.
        QTest::newRow("docx under a neutral name")
            << u"download.dat"_qs << zipBytes(documents::docx("<w:p><w:r><w:t>Внутри</w:t></w:r></w:p>"))
            << QStringList{u"Внутри"_qs};
        QTest::newRow("fb2 named .xml")
            << u"book.xml"_qs << documents::fb2("<body><section><p>Книга</p></section></body>")
            << QStringList{u"Книга"_qs};
        // The content wins over the .txt name. No code page is given either, and 0xC0 is expected
        // as the Cyrillic А it is in windows-1251.
        QTest::newRow("rtf named .txt") << u"letter.txt"_qs << QByteArray("{\\rtf1 \\'c0\\par}")
                                       << QStringList{u"А"_qs};
        QTest::newRow("html recognised by its content")
            << u"page"_qs << QByteArray("<!DOCTYPE html><html><body><p>Страница</p></body></html>")
            << QStringList{u"Страница"_qs};
        // Unlike the document formats, plain text keeps its blank line. The line end at the very
        // end of the file does not add an empty line after it.
        QTest::newRow("text file: lines kept, blank ones too")
            << u"book.txt"_qs << QByteArray("\xCF\xE5\xF0\xE2\xE0\xFF\r\n\r\n\xC2\xF2\xEE\xF0\xE0\xFF\r\n")
            << QStringList{u"Первая"_qs, QString(), u"Вторая"_qs};
        // Readable text that a signature or a control character must not hide.
        QTest::newRow("text file with a form feed")
            << u"pages.txt"_qs << QByteArray("\x0C\xC3\xEB\xE0\xE2\xE0 1\r\n\x0C\xD2\xE5\xEA\xF1\xF2")
            << QStringList{u"\fГлава 1"_qs, u"\fТекст"_qs};
        QTest::newRow("text file with escape sequences")
            << u"log"_qs << QByteArray("\x1B[1m\xC6\xE8\xF0\xED\xFB\xE9\x1B[0m text")
            << QStringList{u"\x1B[1mЖирный\x1B[0m text"_qs};
        // The signature counts at the start of a file. Here it stands inside a sentence, so the
        // text has to stay with the text reader.
        QTest::newRow("text that mentions %PDF-")
            << u"notes.txt"_qs << QByteArray("A PDF file begins with %PDF-1.7 and then\nmore")
            << QStringList{u"A PDF file begins with %PDF-1.7 and then"_qs, u"more"_qs};
        // A ZIP member starts with PK followed by the bytes 3 and 4. The two letters alone are not
        // enough to call a file an archive.
        QTest::newRow("text that begins with PK")
            << u"pk"_qs << QByteArray("PK: notes\nsecond") << QStringList{u"PK: notes"_qs, u"second"_qs};
        // Valid HTML5 leaves these end tags out; browsers show what follows.
        QTest::newRow("html: head never closed")
            << u"nohead.html"_qs
            << QByteArray("<html><head><meta charset=\"utf-8\"><title>Окно</title><body><p>Первый<p>Второй")
            << QStringList{u"Первый"_qs, u"Второй"_qs};
        QTest::newRow("html: head ended by its first paragraph")
            << u"nobody.html"_qs << QByteArray("<head><meta charset=\"utf-8\"><p>Текст</p>")
            << QStringList{u"Текст"_qs};
        // The annotation and its brackets go, though neither has an end tag, and the base
        // characters and the text after the ruby element join without a gap.
        QTest::newRow("html: ruby annotations without end tags")
            << u"ruby.html"_qs
            << QByteArray("<meta charset=\"utf-8\"><p><ruby>漢<rp>(<rt>kan<rp>)</ruby>字 и дальше</p><p>Ещё")
            << QStringList{u"漢字 и дальше"_qs, u"Ещё"_qs};
        // Outside ruby the same tag hides nothing, otherwise an unclosed one would swallow the
        // rest of the page.
        QTest::newRow("html: an unclosed annotation outside ruby")
            << u"rt.html"_qs << QByteArray("<meta charset=\"utf-8\"><p>до<rt>после</p><p>конец")
            << QStringList{u"допосле"_qs, u"конец"_qs};
        // The long line has to be put together again from its pieces and must not be broken where
        // one of them ends.
        QTest::newRow("text file: a line longer than a piece")
            << u"long.txt"_qs << (QByteArray(70000, 'a') + "\nb")
            << QStringList{QString(70000, u'a'), u"b"_qs};
    }
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // An archive that could not be built is an empty array. It is caught here, so the failure
        // points at the preparation and not at the reader.
        QVERIFY(!bytes.isEmpty());
        const QString path = file(name);
        QVERIFY(documents::writeFile(path, bytes));
        QCOMPARE(extract(path), lines);
    }

    void pdfParagraphsAndPages()
    {
        const QString path = file(u"book.pdf"_qs);
        const QString longParagraph = QStringLiteral(
            "Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива "
            "по-своему. Все смешалось в доме Облонских. Жена узнала, что муж был в связи с "
            "бывшею в их доме француженкою-гувернанткой, и объявила мужу, что не может жить "
            "с ним в одном доме. Положение это продолжалось уже третий день.");
        {
            // The inner block ends before the file is read: the painter and then the writer are
            // destroyed, and that completes the PDF on disk.
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A5));
            writer.setResolution(300);
            QPainter painter(&writer);
            // A named font with Cyrillic letters. Drawing text needs the GUI application that the
            // main macro at the end creates.
            QFont font(u"DejaVu Serif"_qs);
            font.setPointSize(10);
            painter.setFont(font);
            const QRect area(0, 0, writer.width(), writer.height());
            QRect used;
            // Also returns the rectangle that the wrapped text took up, which tells how far down
            // the next paragraph has to start.
            painter.drawText(area, Qt::TextWordWrap, longParagraph, &used);
            // At 300 dots to the inch the extra 40 are about 9.6 points, close to a full line of
            // the 10 point font. That gap is what separates the two paragraphs, as a PDF does not
            // mark them.
            painter.drawText(area.adjusted(0, used.height() + 40, 0, 0), Qt::TextWordWrap,
                             u"Первая страница."_qs);
            writer.newPage();
            painter.drawText(area, Qt::TextWordWrap, u"Вторая страница."_qs);
        }
        // The first paragraph was wrapped over several lines on the page and has to come back as
        // one, with the hyphens inside its words kept.
        QCOMPARE(extract(path),
                 (QStringList{longParagraph, u"Первая страница."_qs, u"Вторая страница."_qs}));
    }

    // Untrusted input: each of these ends cleanly with what it can give.
    void brokenDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QByteArray docx = zipBytes(documents::docx("<w:p><w:r><w:t>Текст</w:t></w:r></w:p>"));
        // A ZIP keeps its directory at the end, so half of the file has lost it and the members
        // cannot be looked up.
        QTest::newRow("truncated docx") << u"cut.docx"_qs << docx.left(docx.size() / 2) << QStringList{};
        QTest::newRow("docx without its document")
            << u"empty.docx"_qs << zipBytes({{u"word/styles.xml"_qs, "<styles/>"}}) << QStringList{};
        QTest::newRow("not a zip behind a docx name")
            << u"fake.docx"_qs << QByteArray("this is not docx\n") << QStringList{};
        QTest::newRow("encrypted docx (OLE container)")
            << u"secret.docx"_qs
            << (QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(4096, '\0'))
            << QStringList{};
        // The end tag of the paragraph arrives while the text element is still open. The
        // characters seen up to that point are delivered and not thrown away with the broken
        // paragraph.
        QTest::newRow("docx with malformed XML keeps what came before")
            << u"broken.docx"_qs
            << zipBytes(documents::docx("<w:p><w:r><w:t>Целое</w:t></w:r></w:p><w:p><w:r><w:t>обрыв</w:p>"))
            << QStringList{u"Целое"_qs, u"обрыв"_qs};
        QByteArray laughs = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"ааааааааааааааааа\">";
        // Each entity from b to k is ten times the one before it, so expanding &k; would give ten
        // to the tenth power copies of the first string. The document must yield nothing.
        for (char c = 'b'; c <= 'k'; ++c) {
            laughs += QByteArray("<!ENTITY ") + c + " \"";
            for (int i = 0; i < 10; ++i)
                laughs += QByteArray("&") + char(c - 1) + ";";
            laughs += "\">";
        }
        laughs += "]><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                  "<w:body><w:p><w:r><w:t>&k;</w:t></w:r></w:p></w:body></w:document>";
        QTest::newRow("entity expansion bomb")
            << u"laughs.docx"_qs << zipBytes({{u"word/document.xml"_qs, laughs}}) << QStringList{};
        // The chapter's path climbs out of the archive. It must not be followed to a file on the
        // disk, so no lines are expected.
        QTest::newRow("epub chapter outside the archive")
            << u"escape.epub"_qs
            << zipBytes({{u"mimetype"_qs, "application/epub+zip"},
                         {u"META-INF/container.xml"_qs, "<container><rootfiles><rootfile full-path=\"c.opf\"/></rootfiles></container>"},
                         {u"c.opf"_qs, "<package><manifest><item id=\"x\" href=\"../../etc/passwd\"/></manifest>"
                                       "<spine><itemref idref=\"x\"/></spine></package>"}})
            << QStringList{};
        Entries drm = documents::epub({{"one", "<p>Открыто</p>"}, {"two", "<p>Закрыто</p>"}},
                                      "<itemref idref=\"one\"/><itemref idref=\"two\"/>");
        // The encryption list names the second chapter by its path in the archive. The first is
        // not listed and is read as usual.
        drm.append({u"META-INF/encryption.xml"_qs,
                    "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                    "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
                    "<enc:EncryptionMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/>"
                    "<enc:CipherData><enc:CipherReference URI=\"OEBPS/text/two.xhtml\"/></enc:CipherData>"
                    "</enc:EncryptedData></encryption>"});
        QTest::newRow("epub with a DRM-encrypted chapter stops there")
            << u"drm.epub"_qs << zipBytes(drm) << QStringList{u"Открыто"_qs};
        QTest::newRow("corrupt pdf") << u"bad.pdf"_qs << QByteArray("%PDF-1.4\n1 0 obj <<>> garbage") << QStringList{};
        // 200,000 groups are opened and never closed. The letter before them has to arrive, and
        // the nesting must not exhaust the stack.
        QTest::newRow("rtf nested past any sense")
            << u"deep.rtf"_qs << (QByteArray("{\\rtf1 \\'c0") + QByteArray(200000, '{') + "x")
            << QStringList{u"А"_qs};
        // The count promises far more binary data than the file holds. What follows is taken as
        // data and not as text, so the reader has to stop at the end of the file with the line it
        // already has.
        QTest::newRow("rtf with a lying \\bin") << u"bin.rtf"_qs
                                               << QByteArray("{\\rtf1 \\'c0\\par\\bin999999999 abc}")
                                               << QStringList{u"А"_qs};
        QTest::newRow("html comment never closed")
            << u"open.html"_qs << QByteArray("<p>до</p><!-- <p>после") << QStringList{u"до"_qs};
        // A long paragraph comes in pieces of the full capacity.
        const QStringList ampersands{QString(4 << 20, u'&') + u";"_qs};
        // Four million ampersands, each of which could begin an entity, and a single semicolon at
        // the far end. Looking for it anew from each ampersand would take quadratic time. They all
        // come back as plain characters in one line.
        QTest::newRow("html of bare ampersands")
            << u"amps.html"_qs << ("<p>" + QByteArray(4 << 20, '&') + ";</p>") << ampersands;
        // The length is given because the data contains zero bytes, at the first of which a plain
        // C string would end.
        QTest::newRow("binary data has no reader")
            << u"data.bin"_qs << QByteArray("\x00\x01\x02\x03\xFF\xFE\x00\x00\x89PNG", 12) << QStringList{};
    }
    void brokenDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = file(name);
        QVERIFY(documents::writeFile(path, bytes));
        // Only the text is compared here. How such a reading is reported is the subject of
        // partlyReadDocuments().
        QCOMPARE(extract(path), lines);
    }

    // A document read only in part says so, and names what was lost; what
    // can be read past a damaged place is read.
    void partlyReadDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<ReadOutcome>("outcome");
        // Part of the message expected for the user. An empty string means that there must be no
        // message at all.
        QTest::addColumn<QString>("says");
        using O = ReadOutcome;
        // An element of a namespace never declared: nothing to mend it by.
        const QByteArray broken = "<p>Начало</p><p>обрыв<q:i/></p><p>Потеряно</p>";
        // The second chapter breaks in the middle: its text up to the break is kept, its last
        // paragraph is lost, and the third chapter is still read.
        Entries epub = documents::epub({{"one", "<p>Первая</p>"}, {"two", broken}, {"three", "<p>Третья</p>"}},
                                       "<itemref idref=\"one\"/><itemref idref=\"two\"/><itemref idref=\"three\"/>");
        QTest::newRow("epub: a broken chapter is passed over")
            << u"broken.epub"_qs << zipBytes(epub) << QStringList{u"Первая"_qs, u"Начало"_qs, u"обрыв"_qs, u"Третья"_qs}
            << O::ReadInPart << u"в главе \"OEBPS/text/two.xhtml\" разметка повреждена в строке 3"_qs;
        // Takes the file out of the archive while the manifest and the spine still name it.
        epub.removeIf([](const auto &entry) { return entry.first.endsWith(u"two.xhtml"_qs); });
        QTest::newRow("epub: a chapter missing from the archive")
            << u"missing.epub"_qs << zipBytes(epub) << QStringList{u"Первая"_qs, u"Третья"_qs}
            << O::ReadInPart << u"глава \"OEBPS/text/two.xhtml\" не найдена"_qs;
        // The chapter is 4000 equal characters, and the byte turned over lies in the middle of its
        // packed data. Nothing of it is delivered, not even a beginning, and the chapters on both
        // sides are.
        QTest::newRow("epub: a chapter whose data is corrupt")
            << u"corrupt.epub"_qs
            << corruptMember(zipBytes(documents::epub({{"one", "<p>Первая</p>"}, {"two", "<p>" + QByteArray(4000, 'x') + "</p>"},
                                                       {"three", "<p>Третья</p>"}},
                                                      "<itemref idref=\"one\"/><itemref idref=\"two\"/><itemref idref=\"three\"/>")),
                             "OEBPS/text/two.xhtml")
            << QStringList{u"Первая"_qs, u"Третья"_qs} << O::ReadInPart << u"глава \"OEBPS/text/two.xhtml\" повреждена"_qs;
        QTest::newRow("docx whose XML breaks half way")
            << u"half.docx"_qs
            << zipBytes(documents::docx("<w:p><w:r><w:t>Целое</w:t></w:r></w:p><w:p><w:r><w:t>обрыв</w:t><q:x/></w:r></w:p>"
                                        "<w:p><w:r><w:t>Потеряно</w:t></w:r></w:p>"))
            << QStringList{u"Целое"_qs, u"обрыв"_qs} << O::ReadInPart << u"разметка повреждена в строке 2"_qs;
        // A lone ampersand and two malformed character references stay as they were typed, while
        // &amp; is still decoded. Nothing is lost, so the outcome is Complete.
        QTest::newRow("fb2: a stray ampersand is a character")
            << u"amp.fb2"_qs
            << documents::fb2("<body><section><p>Рога & копыта &#x; &#12a;</p><p>Дальше &amp; конец</p></section></body>")
            << QStringList{u"Рога & копыта &#x; &#12a;"_qs, u"Дальше & конец"_qs} << O::Complete << QString();
        QTest::newRow("fb2: an XML error past the stray ones ends the text with a word")
            << u"broken.fb2"_qs << documents::fb2("<body><section>" + broken + "</section></body>")
            << QStringList{u"Начало"_qs, u"обрыв"_qs} << O::ReadInPart << u"разметка повреждена в строке 2"_qs;
        // Groups past the limit are not read but still have to be counted. Otherwise the 5000
        // closing braces would not match, and the last letter would fall outside the document. The
        // escaped brace inside must not be counted as a closing one.
        QTest::newRow("rtf nested deeper than its limit: the text after the deep groups is read")
            << u"deep.rtf"_qs
            << (QByteArray("{\\rtf1 \\'c0\\par") + QByteArray(5000, '{') + "\\}x" + QByteArray(5000, '}') + "\\'c1\\par}")
            << QStringList{u"А"_qs, u"Б"_qs} << O::ReadInPart << u"группы вложены глубже 4096 уровней"_qs;
        // A zero character in the middle of the text is dropped and the letters on both sides
        // join. Taken as the end of a string, it would cut off the second one.
        QTest::newRow("rtf: \\u0 is no end of the paragraph")
            << u"nul.rtf"_qs << QByteArray("{\\rtf1 \\u1040?\\u0?\\u1041?\\par}")
            << QStringList{u"АБ"_qs} << O::Complete << QString();
        // Page, stream and font are shared by the rows that follow. Objects are numbered by their
        // place in the list, from 1, so the page finds its content as 4 and its font as 5 only if
        // they are passed in that order.
        const QByteArray content = "BT /F1 12 Tf 72 700 Td (Readable page.) Tj ET";
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                                "/Resources << /Font << /F1 5 0 R >> >> >>";
        const QByteArray font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
        const QByteArray stream = "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "\nendstream";
        // The inner node lists its own parent as its child. Such a file also yields no text, so
        // the outcome is what separates it from a scan.
        QTest::newRow("pdf whose page tree loops is damaged, not scanned")
            << u"loop.pdf"_qs
            << documents::pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                    "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"})
            << QStringList{} << O::Damaged << u"повреждён"_qs;
        QTest::newRow("pdf whose pages are no pages is damaged, not scanned")
            << u"nopages.pdf"_qs
            << documents::pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", "(text)"})
            << QStringList{} << O::Damaged << u"повреждён"_qs;
        // The second child refers to object 9, which does not exist. The message has to give the
        // number of the lost page and the total.
        QTest::newRow("pdf with one page of two missing")
            << u"half.pdf"_qs
            << documents::pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", page,
                    stream, font})
            << QStringList{u"Readable page."_qs} << O::ReadInPart << u"не найдены страницы 2 из 2"_qs;
        QTest::newRow("odt without content.xml")
            << u"empty.odt"_qs << zipBytes({{u"meta.xml"_qs, "<office:document-meta/>"}, {u"styles.xml"_qs, "<s/>"}})
            << QStringList{} << O::Damaged << u"Не удаётся извлечь текст из файла"_qs;
    }
    void partlyReadDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFETCH(ReadOutcome, outcome);
        QFETCH(QString, says);
        const QString path = file(name);
        QVERIFY(documents::writeFile(path, bytes));
        QStringList got;
        const extraction::Result result = extract(path, &got);
        QCOMPARE(got, lines);
        QCOMPARE(result.outcome, outcome);
        const QString message = extraction::outcomeMessage(path, result);
        // Silence and a message are both checked: a complete reading must say nothing, and an
        // incomplete one must say something.
        QCOMPARE(message.isEmpty(), says.isEmpty());
        QVERIFY2(message.contains(says), qPrintable(message));
        // The message has to name the file, so that it makes sense away from the window or command
        // that opened it.
        if (!says.isEmpty())
            QVERIFY2(message.contains(path), qPrintable(message));
    }

    // An element with 200,000 attributes would take the XML reader minutes.
    void crowdedElementIsRefusedAsDamaged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("zipped");
        QTest::newRow("fb2") << u"crowded.fb2"_qs << false;
        QTest::newRow("fb2 in a zip") << u"crowded.fb2.zip"_qs << true;
    }
    void crowdedElementIsRefusedAsDamaged()
    {
        QFETCH(QString, name);
        QFETCH(bool, zipped);
        QByteArray attributes;
        // The attributes are named a0 to a199999. Repeated names would already be an XML error,
        // and the file would be refused for the wrong reason.
        for (int i = 0; i < 200000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"x\"";
        const QByteArray fb2 = documents::fb2("<body><section><p" + attributes + ">Текст</p></section></body>");
        const QString path = file(name);
        // The same book plain and packed, so the limit is checked on both ways into the FB2
        // reader.
        QVERIFY(zipped ? documents::writeZip(path, {{u"book.fb2"_qs, fb2}}) : documents::writeFile(path, fb2));
        extraction::Sink sink;
        QStringList lines;
        sink.append = [&](QStringView line) { lines.append(line.toString()); };
        QCOMPARE(extraction::ExtractDocumentText(path, sink).outcome, ReadOutcome::Damaged);
        // Refused as a whole: no text may have been delivered before the verdict.
        QVERIFY(lines.isEmpty());
    }

    // Documents made to be slow (sizes that take minutes where a reader is
    // quadratic; their time is measured by a benchmark): each gives its text,
    // or is refused as damaged when what it lacks is its table of contents.
    void hostileDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        // The documents come from a shared list and are built here with the argument 1. Each row
        // takes its file name and whether it can be read from the same entry.
        for (const documents::HostileDocument &d : documents::hostileDocuments())
            QTest::newRow(qPrintable(d.name)) << d.fileName << d.bytes(1) << d.readable;
    }
    void hostileDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        const QString path = file(name);
        QVERIFY(documents::writeFile(path, bytes));
        QStringList lines;
        const extraction::Result result = extract(path, &lines);
        // A readable document has a single word as its text, so one comparison shows both that it
        // was found and that nothing else got in.
        QCOMPARE(lines, readable ? QStringList{u"Текст"_qs} : QStringList{});
        QCOMPARE(result.outcome, readable ? ReadOutcome::Complete : ReadOutcome::Damaged);
    }

    // A page whose content stream inflates to tens of megabytes takes
    // a while to decode: the caller's thread keeps passing events meanwhile,
    // and its stop ends the extraction before the next page.
    void slowPdfPageLeavesTheCallerLive()
    {
        // Saving and restoring the graphics state draws nothing but has to be worked through: 6 <<
        // 20 pairs of 4 bytes make 24 MB. The visible text comes last, behind all of it.
        const QByteArray content = QByteArray("q Q\n").repeated(6 << 20)
            + "BT /F1 12 Tf 72 700 Td (Last words.) Tj ET\n";
        // qCompress() puts a length of four bytes in front of its zlib data. PDF's FlateDecode
        // expects the bare stream, so they are cut off.
        const QByteArray deflated = qCompress(content, 1).mid(4); // a zlib stream
        const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                                "/Resources << /Font << /F1 5 0 R >> >> >>";
        // Both pages show the same slow stream.
        const QByteArray slow = documents::pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
                                     page,
                                     "<< /Length " + QByteArray::number(deflated.size()) + " /Filter /FlateDecode >>\nstream\n"
                                         + deflated + "\nendstream",
                                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", page});
        const QString path = file(u"slow.pdf"_qs);
        QVERIFY(documents::writeFile(path, slow));

        QStringList lines;
        int passes = 0;
        extraction::Sink sink;
        sink.append = [&](QStringView line) { lines.append(line.toString()); };
        // Counts how often the extraction lets the caller run. The stop depends on this count, so
        // if no events were passed during decoding, the stop would never be asked for and the
        // outcome would not be Stopped.
        sink.processEvents = [&] { ++passes; };
        // Asked while the first page is being decoded.
        sink.stopRequested = [&] { return passes >= 3; };
        const extraction::Result result = extraction::ExtractDocumentText(path, sink);
        QCOMPARE(result.outcome, ReadOutcome::Stopped);
        // The text of the page in progress is not delivered once a stop has been asked for.
        QVERIFY(lines.isEmpty());
    }

    // A page that never ends (a form drawn ten times in a form drawn ten
    // times, nine deep) is read in a process of its own: a stop ends it, and
    // no process of it is left behind.
    void neverEndingPdfPageStops()
    {
        const QString path = file(u"endless.pdf"_qs);
        // The drawing commands at the bottom are cheap, but the nesting multiplies them by ten at
        // each level, so a small file describes work that will not finish in any useful time.
        QVERIFY(documents::writeFile(path, documents::nestedFormsPdf(QByteArray("q Q\n").repeated(100))));
        int passes = 0;
        extraction::Sink sink;
        sink.append = [](QStringView) {};
        sink.processEvents = [&] { ++passes; };
        // Twenty-five passes let the reading get well under way before the stop, so that there is
        // a running process to end.
        sink.stopRequested = [&] { return passes >= 25; };
        QCOMPARE(extraction::ExtractDocumentText(path, sink).outcome, ReadOutcome::Stopped);
        QVERIFY(passes >= 25);
        // A process that was killed but not waited for would still be in this list, so it has to
        // be both ended and reaped by the time the call returns.
        QCOMPARE(childProcesses(), QStringList{});
    }

    void noReaderForUnknownContent()
    {
        const QString path = file(u"picture.bin"_qs);
        // The start of a PNG file. The length is given because of the zero bytes in it.
        QVERIFY(documents::writeFile(path, QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16)));
        QVERIFY(!loadDocumentReader(path));
        // Nothing is created at this path. The .pdf extension alone must not produce a reader for
        // a file that cannot be opened.
        QVERIFY(!loadDocumentReader(file(u"missing.pdf"_qs)));
    }

    void zipMembersAreCapped()
    {
        const QString path = file(u"bomb.zip"_qs);
        // One member is over the limit by itself. The other two are 600 KB each, so either fits
        // into 1 MB but both together do not.
        QVERIFY(documents::writeZip(path, {{u"big"_qs, QByteArray(3 << 20, ' ')},
                                           {u"a"_qs, QByteArray(600 << 10, 'a')},
                                           {u"b"_qs, QByteArray(600 << 10, 'b')}}));
        // The packed file stays below 100 KB while its members come to more than 4 MB, so its size
        // on disk gives no warning of what is inside.
        QVERIFY(documents::readFile(path).size() < 100 << 10);
        QByteArray out;
        ZipReader perMember(1 << 20, 1 << 20);
        QVERIFY(perMember.open(path));
        QCOMPARE(perMember.read(u"big"_qs, &out), ZipReader::Status::TooLarge);
        // No partial data is left in the output when a member is refused.
        QVERIFY(out.isEmpty());
        // A new reader, so that the running total starts from nothing and the refusal above cannot
        // affect the result.
        ZipReader zip(1 << 20, 1 << 20);
        QVERIFY(zip.open(path));
        QCOMPARE(zip.read(u"a"_qs, &out), ZipReader::Status::Ok);
        QCOMPARE(out.size(), 600 << 10);
        // 600 KB is below the limit for one member. It is refused because the first one has
        // already used up 600 of the 1024 KB allowed in total.
        QCOMPARE(zip.read(u"b"_qs, &out), ZipReader::Status::TooLarge);
        // With little of the budget left, a name that is not in the archive is still reported as
        // missing and not as too large.
        QCOMPARE(zip.read(u"none"_qs, &out), ZipReader::Status::Missing);
    }

    void corpus_data()
    {
        QTest::addColumn<QString>("relative");
        // The lines that the text must begin with. An empty list means that the document must give
        // no lines. The third column is text that must not occur anywhere, or empty for no such
        // check.
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("absent");
        const QStringList examples{u"Пример документа"_qs, u"Глава 1"_qs, u"Какие то определения"_qs};
        QTest::newRow("pdf pages in order") << u"pdf/dedoc_multipage.pdf"_qs
            << QStringList{u"Первая страница"_qs, u"Вторая страница"_qs, u"Третья страница"_qs,
                           u"Четвёртая страница"_qs} << QString();
        QTest::newRow("pdf with a user password") << u"pdf/pypdf_libreoffice_writer_password.pdf"_qs
                                                  << QStringList{} << QString();
        QTest::newRow("scanned pdf") << u"pdf/dedoc_scanned_no_text_layer.pdf"_qs << QStringList{} << QString();
        QTest::newRow("docx, notes left out") << u"docx/dedoc_example_footnote_endnote.docx"_qs
                                              << examples << u"союз в русском языке"_qs;
        QTest::newRow("encrypted docx") << u"docx/msoffcrypto_example_password.docx"_qs << QStringList{} << QString();
        QTest::newRow("docx that is no zip") << u"docx/dedoc_broken_not_a_zip.docx"_qs << QStringList{} << QString();
        QTest::newRow("odt") << u"odt/dedoc_example.odt"_qs << examples << QString();
        QTest::newRow("odt without content") << u"odt/dedoc_broken_no_content_xml.odt"_qs << QStringList{} << QString();
        // A question mark is the usual fallback after a Unicode escape. One in the result would
        // mean that fallbacks were read as text.
        QTest::newRow("rtf unicode escapes") << u"rtf/dedoc_example.rtf"_qs << examples << u"?"_qs;
        QTest::newRow("html koi8-r") << u"html/dedoc_example.koi8r_no_meta.html"_qs << examples << QString();
        QTest::newRow("html cp1251") << u"html/dedoc_example.cp1251_no_meta.html"_qs << examples << QString();
        QTest::newRow("html utf-8, css skipped") << u"html/dedoc_example.utf8.html"_qs << examples << u"{"_qs;
        QTest::newRow("empty html") << u"html/dedoc_empty_document.html"_qs << QStringList{} << QString();
        QTest::newRow("fb2 with undeclared entity") << u"fb2/fbreaderj_MiniHelp.ru.fb2"_qs
            << QStringList{u"О программе FBReader"_qs} << u"&"_qs;
        QTest::newRow("fb2.zip") << u"fb2/ebookreader_evgeniy-onegin.fb2.zip"_qs
            << QStringList{u"Александр Сергеевич Пушкин"_qs, u"Евгений Онегин"_qs} << QString();
        QTest::newRow("epub 2") << u"epub/ebookreader_mayakovskiy-opf2.epub"_qs
            << QStringList{u"Владимир Маяковский"_qs, u"Во весь голос. Стихотворения и поэмы"_qs} << QString();
    }
    void corpus()
    {
        QFETCH(QString, relative);
        QFETCH(QStringList, start);
        QFETCH(QString, absent);
        const QString path = corpus::path(u"documents/"_qs + relative);
        if (path.isEmpty())
            QSKIP("shared corpus is not available");
        const QStringList lines = extract(path);
        // Compares just the beginning, as the rest of a real document is not spelled out here.
        QCOMPARE(lines.mid(0, start.size()), start);
        // With an empty list the comparison above holds for any text, so the absence of lines
        // needs a check of its own.
        if (start.isEmpty())
            QVERIFY(lines.isEmpty());
        if (!absent.isEmpty())
            QVERIFY2(!lines.join(u'\n').contains(absent), qPrintable(absent));
    }

    // A PDF has lines, not paragraphs; most of a book's paragraphs come back
    // whole all the same. Those that do not are mostly ones where the text
    // layer itself joined a word broken at a hyphen ("премьер-" "майором").
    void wholeBookPdfKeepsMostParagraphs()
    {
        CORPUS_FILE_OR_SKIP(pdf, "documents/derived/derived_pushkin_kapitanskaya_dochka.pdf");
        CORPUS_FILE_OR_SKIP(txt, "books/pushkin_kapitanskaya_dochka.utf8.txt");
        // A set, so order and repetition do not matter: a paragraph counts as whole if it occurs
        // anywhere as a single line. Runs of white space are reduced on both sides, so that
        // spacing alone does not count as a difference.
        QSet<QString> extracted;
        for (const QString &line : extract(pdf))
            extracted.insert(line.simplified());
        qsizetype paragraphs = 0;
        qsizetype whole = 0;
        for (const QString &line : QString::fromUtf8(documents::readFile(txt)).split(u'\n')) {
            // The book's own text takes the same normalising step as the extracted lines, after
            // windowLine(). Blank lines are left out of the count, because there is no paragraph
            // to find for them.
            const QString shown = extraction::windowLine(line).simplified();
            if (shown.isEmpty())
                continue;
            ++paragraphs;
            whole += extracted.contains(shown);
        }
        // The share of 85 percent is written without division, so nothing is rounded: of 1000
        // paragraphs at least 850 have to be found.
        QVERIFY2(whole * 100 >= paragraphs * 85, qPrintable(u"%1 of %2"_qs.arg(whole).arg(paragraphs)));
    }

    // A book converted to DOCX gives back its paragraphs, one per line.
    void wholeBookDocxMatchesItsText()
    {
        CORPUS_FILE_OR_SKIP(docx, "documents/derived/derived_pushkin_kapitanskaya_dochka.docx");
        CORPUS_FILE_OR_SKIP(txt, "books/pushkin_kapitanskaya_dochka.utf8.txt");
        QStringList expected;
        // Unlike the PDF check, this keeps the order and all repetitions, because a DOCX marks its
        // paragraphs and they should come back one for one.
        for (const QString &line : QString::fromUtf8(documents::readFile(txt)).split(u'\n')) {
            const QString shown = extraction::windowLine(line).simplified();
            if (!shown.isEmpty())
                expected.append(shown);
        }
        QStringList lines = extract(docx);
        for (QString &l : lines)
            l = l.simplified();
        // Comparing the counts first gives a short failure when a paragraph was split or lost,
        // before the two long lists are compared.
        QCOMPARE(lines.size(), expected.size());
        QCOMPARE(lines, expected);
    }
};

// The full application object rather than the one without GUI, since pdfParagraphsAndPages() draws
// text with fonts.
QTEST_MAIN(TestDocumentReaders)
#include "tst_documentfilters.moc"
