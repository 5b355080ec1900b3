// A book's title, author, year and cover, as each format keeps them.

#include "support/Corpus.h"
#include "support/Documents.h"
#include "support/ReadDocument.h"
#include "text/DocumentInfo.h"
#include "text/ExtractDocumentText.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using documents::Entries;

namespace {

// The rows use these bytes both as the picture stored in a book and as the expected cover. Some
// rows declare them as image/jpeg yet still expect image/png, so the reported type has to come
// from the picture itself and not from what the book says about it.
const QByteArray kCover = documents::pngCover();

// An EPUB with the given package metadata and manifest items beside one chapter.
Entries epub(const QByteArray &metadata, const QByteArray &items, const Entries &extra)
{
    // The package document has to be the builder's last entry, because it is patched through
    // e.last(). The patching therefore comes before extra is appended: afterwards last() would be
    // a picture, and the reference could be left dangling when the list grows.
    Entries e = documents::epub({{"c1", "<p>Текст</p>"}}, "<itemref idref=\"c1\"/>");
    QByteArray &opf = e.last().second;
    // The metadata passed in uses the dc: and opf: prefixes. Without these declarations on the
    // root element a namespace-aware XML reader would reject the package, and each row would fail
    // for the wrong reason.
    opf.replace("<package ", "<package xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                             "xmlns:opf=\"http://www.idpf.org/2007/opf\" ");
    // The extra items go in at the front of the manifest, ahead of the chapter's own item, so a
    // cover is found by its property or id and not by being last.
    opf.replace("<manifest>", "<metadata>" + metadata + "</metadata><manifest>" + items);
    e.append(extra);
    return e;
}

QByteArray fb2(const QByteArray &titleInfo, const QByteArray &binaries)
{
    // Only titleInfo varies. The text around it holds decoys that no row expects: the title
    // "Original", the author "верстальщик" and the date 2010. The 1999 in publish-info is
    // different: it is the expected year whenever titleInfo has no date.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" xmlns:l=\"http://www.w3.org/1999/xlink\">"
           "<description><title-info>" + titleInfo + "</title-info>"
           "<src-title-info><book-title>Original</book-title></src-title-info>"
           "<document-info><author><nickname>верстальщик</nickname></author><date>2010</date></document-info>"
           "<publish-info><year>1999</year></publish-info></description>"
           "<body><section><p>Текст</p></section></body>" + binaries + "</FictionBook>";
}

// A one-page PDF whose information dictionary is info.
QByteArray pdf(const QByteArray &info)
{
    // Position decides the object number: index i is written as object i + 1. The catalog is
    // therefore 1, the page tree 2, the page 3 and info 4, which the references inside the objects
    // and the trailer's /Root 1 0 R and /Info 4 0 R rely on. A new object belongs at the end.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", info};
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, since the table must point at the
        // first byte of "1 0 obj". The header line is 9 bytes long, so the first offset is 9.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The count is one more than the objects, 5 for these 4, because entry 0 is the head of the
    // free list. Each entry takes exactly 20 bytes, which is why there is a space before the
    // newline.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Offsets are padded to ten digits, so 9 becomes 0000000009. A reader may seek straight to an
    // entry by its number, which works only at a fixed width.
    for (qsizetype o : offsets)
        out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray utf16Hex(const QString &text)
{
    // A PDF text string that starts with the bytes FE FF is UTF-16 with the high byte first. "Л",
    // U+041B, is therefore written as 04 then 1B. The loop goes over UTF-16 units, so a surrogate
    // pair comes out as its two halves in order.
    QByteArray bytes = "\xFE\xFF";
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    // Angle brackets mark a hexadecimal string, which spares the bytes the escaping that
    // parentheses or backslashes would need in a literal one.
    return '<' + bytes.toHex() + '>';
}

} // namespace

// formats() writes each row's bytes to disk, reads them back and compares title, author, year and
// cover, then does the same through text extraction, so both ways in must agree.
// longDetailsCutAtAWord() calls completedInfo() directly with no file, and corpus() reads real
// books where the shared corpus is present. QTest pairs each test with the function of the same
// name ending in _data, and columns are fetched by name, so a renamed column must be changed in
// both.
class TestDocumentInfo : public QObject
{
    Q_OBJECT
private:
    // One folder serves the whole run and is deleted with the test object.
    QTemporaryDir m_dir;
    // Numbers a subfolder for each row of formats(). The file can then keep its exact name, which
    // matters because the name is the expected title in several rows.
    int m_serial = 0;

private slots:
    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("details"); // title, author, year
        QTest::addColumn<QByteArray>("cover");
        QTest::addColumn<QString>("coverType");

        const QByteArray dcTitle = "<dc:title>Детская литература</dc:title>";
        // The roles refine the creators by id: c1 is "aut", c3 is "edt" and c2 has none. The
        // expected authors are c1 and c2, so a creator without a role counts as an author and one
        // with another role does not. The cover's href is resolved against the package's folder,
        // giving OEBPS/images/cover.png.
        QTest::newRow("epub 3: cover by property, authors by refined role")
            << u"a.epub"_qs
            << documents::zipBytes(epub(dcTitle + "<dc:creator id=\"c1\">Чарльз Карри</dc:creator>"
                             "<dc:creator id=\"c2\">Эрл Клиппинджер</dc:creator>"
                             "<dc:creator id=\"c3\">Иван Редактор</dc:creator>"
                             "<meta refines=\"#c1\" property=\"role\" scheme=\"marc:relators\">aut</meta>"
                             "<meta refines=\"#c3\" property=\"role\" scheme=\"marc:relators\">edt</meta>"
                             "<dc:date>2008-03-04T00:00:00Z</dc:date>",
                             "<item id=\"img\" href=\"images/cover.png\" media-type=\"image/png\" properties=\"cover-image\"/>",
                             {{u"OEBPS/images/cover.png"_qs, kCover}}))
            << QStringList{u"Детская литература"_qs, u"Чарльз Карри, Эрл Клиппинджер"_qs, u"2008"_qs}
            << kCover << u"image/png"_qs;
        // The illustrator and the modification date both come first, so taking the first creator
        // or the first date would fail here. The href "../cover.jpg" climbs out of OEBPS to the
        // archive's root.
        QTest::newRow("epub 2: cover by meta, publication date, roles")
            << u"b.epub"_qs
            << documents::zipBytes(epub(dcTitle + "<dc:creator opf:role=\"ill\">Художник</dc:creator>"
                             "<dc:creator opf:role=\"aut\">Владимир Маяковский</dc:creator>"
                             "<dc:date opf:event=\"modification\">2011-01-01</dc:date>"
                             "<dc:date opf:event=\"publication\">1930</dc:date>"
                             "<meta name=\"cover\" content=\"cover-id\"/>",
                             "<item id=\"cover-id\" href=\"../cover.jpg\" media-type=\"image/jpeg\"/>",
                             {{u"cover.jpg"_qs, kCover}}))
            << QStringList{u"Детская литература"_qs, u"Владимир Маяковский"_qs, u"1930"_qs}
            << kCover << u"image/png"_qs;
        // No item has the id "c.png". The meta's content matches an item's href instead, and that
        // has to be enough to find the cover.
        QTest::newRow("epub 2: cover meta holding the path")
            << u"c.epub"_qs
            << documents::zipBytes(epub(dcTitle + "<meta name=\"cover\" content=\"c.png\"/>",
                             "<item id=\"x\" href=\"c.png\" media-type=\"image/png\"/>",
                             {{u"OEBPS/c.png"_qs, kCover}}))
            << QStringList{u"Детская литература"_qs, QString(), QString()} << kCover << u"image/png"_qs;
        // A converter's placeholders name nothing: the file's name is the title.
        QTest::newRow("epub: \"Unknown\" by \"Unknown\"")
            << u"Сказки.epub"_qs
            << documents::zipBytes(epub("<dc:title>Unknown</dc:title><dc:creator>Unknown</dc:creator>", "", {}))
            << QStringList{u"Сказки"_qs, QString(), QString()} << QByteArray() << QString();
        // A placeholder is dropped field by field: the author becomes empty while the real title
        // stays and the file's name "f" is not used.
        QTest::newRow("epub: a real title by \"Unknown\"")
            << u"f.epub"_qs
            << documents::zipBytes(epub(dcTitle + "<dc:creator>Unknown</dc:creator>", "", {}))
            << QStringList{u"Детская литература"_qs, QString(), QString()} << QByteArray() << QString();
        // Bytes that are no picture leave both the cover and its type empty, whatever the manifest
        // declares, and the title is still read.
        QTest::newRow("epub: a cover that is no picture")
            << u"d.epub"_qs
            << documents::zipBytes(epub(dcTitle, "<item id=\"img\" href=\"bad.png\" media-type=\"image/png\" properties=\"cover-image\"/>",
                             {{u"OEBPS/bad.png"_qs, "not a picture"}}))
            << QStringList{u"Детская литература"_qs, QString(), QString()} << QByteArray() << QString();
        // The data starts with the real picture and is padded with kMaxCoverBytes zeros, so it is
        // over the limit by exactly the picture's size. Its beginning looks usable; it is the size
        // that has to rule it out.
        QTest::newRow("epub: a cover past the limit")
            << u"e.epub"_qs
            << documents::zipBytes(epub(dcTitle, "<item id=\"big\" href=\"big.png\" properties=\"cover-image\"/>",
                             {{u"OEBPS/big.png"_qs, kCover + QByteArray(kMaxCoverBytes, '\0')}}))
            << QStringList{u"Детская литература"_qs, QString(), QString()} << QByteArray() << QString();

        // The two spaces in the title are expected back as one. The first author is joined as
        // first, middle and last name, and the second has only a nickname, which then serves as
        // the name.
        const QByteArray titleInfo =
            "<genre>poetry</genre><author><first-name>Александр</first-name><middle-name>Сергеевич</middle-name>"
            "<last-name>Пушкин</last-name></author><author><nickname>Аноним</nickname></author>"
            "<book-title>Евгений  Онегин</book-title><date value=\"1833-01-01\">1833 г.</date>"
            "<coverpage><image l:href=\"#cover.png\"/></coverpage><lang>ru</lang>";
        // The coverpage names "#cover.png", so the binary is chosen by id and "other.png", which
        // comes first, is passed over. The line breaks around the base64 text must not spoil the
        // decoding.
        QTest::newRow("fb2")
            << u"onegin.fb2"_qs
            << fb2(titleInfo, "<binary id=\"other.png\" content-type=\"image/png\">AAAA</binary>"
                              "<binary id=\"cover.png\" content-type=\"image/jpeg\">\n"
                              + kCover.toBase64() + "\n</binary>")
            << QStringList{u"Евгений Онегин"_qs, u"Александр Сергеевич Пушкин, Аноним"_qs, u"1833"_qs}
            << kCover << u"image/png"_qs;
        // Nothing in title-info gives a date here, so the year falls back to 1999 from
        // publish-info, not to 2010 from document-info.
        QTest::newRow("fb2 zipped, year from publishing")
            << u"onegin.fb2.zip"_qs
            << documents::zipBytes({{u"onegin.fb2"_qs, fb2("<book-title>Онегин</book-title>", {})}})
            << QStringList{u"Онегин"_qs, QString(), u"1999"_qs} << QByteArray() << QString();
        QTest::newRow("fb2: a cover past the limit")
            << u"big.fb2"_qs
            << fb2("<book-title>Онегин</book-title><coverpage><image l:href=\"#c\"/></coverpage>",
                   "<binary id=\"c\" content-type=\"image/png\">"
                   + (kCover + QByteArray(kMaxCoverBytes, '\0')).toBase64() + "</binary>")
            << QStringList{u"Онегин"_qs, QString(), u"1999"_qs} << QByteArray() << QString();
        // The named binary is empty and closes itself. Reading on to the next text would pick up
        // picture "d", which the book never calls its cover, so the row expects none.
        QTest::newRow("fb2: an empty cover binary before another picture")
            << u"empty.fb2"_qs
            << fb2("<book-title>Онегин</book-title><coverpage><image l:href=\"#c\"/></coverpage>",
                   "<binary id=\"c\" content-type=\"image/png\"/><binary id=\"d\" content-type=\"image/png\">"
                   + kCover.toBase64() + "</binary>")
            << QStringList{u"Онегин"_qs, QString(), u"1999"_qs} << QByteArray() << QString();
        // Only the last suffix is removed from the name: "Пушкин. Онегин.fb2" keeps its inner dot
        // and gives "Пушкин. Онегин". The author is still taken from the markup.
        QTest::newRow("fb2 without a title: the file's name")
            << u"Пушкин. Онегин.fb2"_qs << fb2("<author><last-name>Пушкин</last-name></author>", {})
            << QStringList{u"Пушкин. Онегин"_qs, u"Пушкин"_qs, u"1999"_qs} << QByteArray() << QString();

        // The properties lie at props/core.xml, so they can be found only through the
        // relationship. The last editor and the modification date are decoys for the author and
        // the year of creation.
        QTest::newRow("docx: core properties where the package puts them")
            << u"a.docx"_qs
            << documents::zipBytes(documents::docx("<w:p><w:r><w:t>Текст</w:t></w:r></w:p>")
                        + Entries{{u"_rels/.rels"_qs,
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"r2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"props/core.xml\"/>"
                                   "</Relationships>"},
                                  {u"props/core.xml"_qs,
                                   "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                                   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\">"
                                   "<dc:title>Капитанская дочка</dc:title><dc:creator>А. С. Пушкин</dc:creator>"
                                   "<cp:lastModifiedBy>Кто-то</cp:lastModifiedBy>"
                                   "<dcterms:created>2019-05-06T07:08:09Z</dcterms:created>"
                                   "<dcterms:modified>2024-01-01T00:00:00Z</dcterms:modified></cp:coreProperties>"}})
            << QStringList{u"Капитанская дочка"_qs, u"А. С. Пушкин"_qs, u"2019"_qs} << QByteArray() << QString();
        QTest::newRow("docx without properties: the file's name")
            << u"Дочка.docx"_qs << documents::zipBytes(documents::docx("<w:p/>"))
            << QStringList{u"Дочка"_qs, QString(), QString()} << QByteArray() << QString();

        // The plain dc:creator and dc:date hold the last editor and the last change. The author
        // and year expected are those of meta:initial-creator and meta:creation-date.
        Entries odt = documents::odt("<text:p>Текст</text:p>");
        odt.append({u"meta.xml"_qs,
                    "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\">"
                    "<office:meta><dc:title>Анна Каренина</dc:title><meta:initial-creator>Лев Толстой</meta:initial-creator>"
                    "<dc:creator>Редактор</dc:creator><meta:creation-date>1877-01-01T00:00:00</meta:creation-date>"
                    "<dc:date>2020-02-02T00:00:00</dc:date></office:meta></office:document-meta>"});
        QTest::newRow("odt") << u"a.odt"_qs << documents::zipBytes(odt)
                             << QStringList{u"Анна Каренина"_qs, u"Лев Толстой"_qs, u"1877"_qs}
                             << QByteArray() << QString();

        // The tag and the name are in capitals, content comes before name, one value is in single
        // quotes and the other has none. Entities are resolved too: &amp; gives "&" and &#x21;
        // gives "!".
        QTest::newRow("html")
            << u"page.html"_qs
            << QByteArray("<html><head><meta charset=\"utf-8\"><TITLE>Война &amp; мир&#x21;</TITLE>"
                          "<meta content='Лев Толстой' name=AUTHOR></head><body><p>Текст</p></body></html>")
            << QStringList{u"Война & мир!"_qs, u"Лев Толстой"_qs, QString()} << QByteArray() << QString();
        // The title is a literal string and the author a UTF-16 hexadecimal one, so both forms are
        // covered. The year is the four digits after "D:".
        QTest::newRow("pdf")
            << u"a.pdf"_qs
            << pdf("<< /Title (War and Peace) /Author " + utf16Hex(u"Лев Толстой"_qs)
                   + " /CreationDate (D:18690101000000Z) >>")
            << QStringList{u"War and Peace"_qs, u"Лев Толстой"_qs, u"1869"_qs} << QByteArray() << QString();
        QTest::newRow("text file: the file's name")
            << u"Капитанская дочка.txt"_qs << QByteArray("\xD2\xE5\xEA\xF1\xF2")
            << QStringList{u"Капитанская дочка"_qs, QString(), QString()} << QByteArray() << QString();
        // The length is passed explicitly because the fourth byte is zero: without it the array
        // would end there and hold three bytes instead of five.
        QTest::newRow("no filter: the file's name")
            << u"noise.bin"_qs << QByteArray("\x01\x02\x03\x00\xFF", 5)
            << QStringList{u"noise"_qs, QString(), QString()} << QByteArray() << QString();
    }
    void formats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, details);
        QFETCH(QByteArray, cover);
        QFETCH(QString, coverType);
        QVERIFY(!bytes.isEmpty());
        // The first row's file lands at "1/a.epub" inside the folder, the next row's under "2/".
        // The subfolder does not exist yet, so mkpath() has to run before the file is written.
        const QString path = m_dir.filePath(QString::number(++m_serial) + u"/"_qs + name);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(documents::writeFile(path, bytes));

        const DocumentInfo info = documents::read(path, true).info;
        // The inner parentheses keep the commas of the braced list from being taken as separators
        // of the macro's arguments.
        QCOMPARE((QStringList{info.title, info.author, info.year}), details);
        QCOMPARE(info.cover, cover);
        QCOMPARE(info.coverMimeType, coverType);

        // Extraction hands out the same details it read the text with.
        extraction::Sink sink;
        // The text is of no interest here, so the sink discards it.
        sink.append = [](QStringView) {};
        const DocumentInfo extracted = extraction::ExtractDocumentText(path, sink).info;
        QCOMPARE((QStringList{extracted.title, extracted.author, extracted.year}), details);
        QCOMPARE(extracted.cover, cover);
    }

    // A title or author longer than kept is cut after its last whole word
    // that fits; a single word longer than that at the limit, never inside
    // a character of two UTF-16 units.
    void longDetailsCutAtAWord_data()
    {
        QTest::addColumn<QString>("author");
        QTest::addColumn<QString>("kept");
        // The loop stops at 40 repeats of 28 characters, 1120 in all. The row needs this to be
        // longer than kMaxInfoChars, or nothing would be cut.
        QString names;
        while (names.size() < 1100)
            names += u"Александр Сергеевич Пушкин, "_qs;
        // One character past the limit is kept before looking for the last space. If a word ends
        // exactly at the limit, that extra character is the space behind it, and the word survives
        // whole.
        QString whole = names.left(kMaxInfoChars + 1);
        whole = whole.left(whole.lastIndexOf(u' ')).trimmed();
        QTest::newRow("words") << names << whole;
        QTest::newRow("one long word") << QString(2000, u'ж') << QString(kMaxInfoChars, u'ж');
        const QString clef = u"\U0001D11E"_qs; // two UTF-16 units
        // The pair takes the last unit inside the limit and the first one outside. Cutting at the
        // limit would leave half a character, so the result is one unit shorter than allowed.
        QTest::newRow("a pair at the limit") << QString(kMaxInfoChars - 1, u'ж') + clef + u"ж"_qs
                                             << QString(kMaxInfoChars - 1, u'ж');
        QTest::newRow("short enough") << u"Лев Толстой"_qs << u"Лев Толстой"_qs;
        // The filler is kMaxInfoChars - 4 long and " Лев" adds four, so the word ends exactly at
        // the limit and has to stay. Only " Толстой" is dropped.
        QTest::newRow("a word ends at the limit")
            << QString(kMaxInfoChars - 4, u'ж') + u" Лев Толстой"_qs << QString(kMaxInfoChars - 4, u'ж') + u" Лев"_qs;
    }
    void longDetailsCutAtAWord()
    {
        QFETCH(QString, author);
        QFETCH(QString, kept);
        DocumentInfo info;
        info.author = author;
        info.title = author;
        // The title is already set, so the name in the path must not replace it.
        const DocumentInfo completed = completedInfo(info, u"/книги/книга.txt"_qs);
        QCOMPARE(completed.author, kept);
        QCOMPARE(completed.title, kept);
    }

    void corpus_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QStringList>("details");
        QTest::addColumn<QString>("coverType");
        // The same book exists as EPUB and as FictionBook, and both must give the same title and
        // author.
        const QStringList mayakovsky{u"Во весь голос. Стихотворения и поэмы"_qs,
                                     u"Владимир Владимирович Маяковский"_qs};
        QTest::newRow("epub 2") << u"epub/ebookreader_mayakovskiy-opf2.epub"_qs << mayakovsky
                                << u"image/jpeg"_qs;
        QTest::newRow("epub 3") << u"epub/ebookreader_epub3-opf3_childrens_literature.epub"_qs
                                << QStringList{u"Children's Literature"_qs,
                                               u"Charles Madison Curry, Erle Elsworth Clippinger"_qs}
                                << u"image/png"_qs;
        QTest::newRow("fb2") << u"fb2/ebookreader_mayakovskiy.fb2"_qs << mayakovsky << u"image/jpeg"_qs;
        QTest::newRow("fb2.zip") << u"fb2/ebookreader_evgeniy-onegin.fb2.zip"_qs
                                 << QStringList{u"Евгений Онегин"_qs, u"Александр Сергеевич Пушкин"_qs}
                                 << u"image/jpeg"_qs;
    }
    void corpus()
    {
        QFETCH(QString, relative);
        QFETCH(QStringList, details);
        QFETCH(QString, coverType);
        const QString path = corpus::path(u"documents/"_qs + relative);
        // A missing corpus skips the row instead of failing it, so the suite can run without the
        // shared files.
        if (path.isEmpty())
            QSKIP("shared corpus is not available");
        const DocumentInfo info = documents::read(path, true).info;
        QCOMPARE((QStringList{info.title, info.author}), details);
        // The rows carry no exact year; the test asks only that it is four characters long.
        QCOMPARE(info.year.size(), 4);
        QCOMPARE(info.coverMimeType, coverType);
        // An image that cannot be decoded has width 0, so this proves that the bytes are a picture
        // and not merely labelled as one.
        QVERIFY(QImage::fromData(info.cover).width() > 0);
    }
};

// The class is declared in a .cpp file, so the .moc include below has to follow it. It supplies
// the meta-object through which QTest finds the slots.
QTEST_MAIN(TestDocumentInfo)
#include "tst_documentinfo.moc"
