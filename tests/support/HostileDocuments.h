/*
 * Builds oversized or deeply nested FB2, HTML, EPUB, DOCX, ODT and PDF files in memory. The two
 * list functions return descriptions, and a document's bytes are made only when its function is
 * called with a scale. The helpers take a plain document from support/Documents.h, swap or add the
 * one member that is to be heavy, and zip it again. The PDFs are put together object by object
 * instead.
 */
#pragma once
// Small documents built to be slow to read: many empty pictures, a detail of
// a million ampersands, tags that never close, elements with tens of
// thousands of attributes, packages listing a million parts. Each still holds
// the text "Текст" to be read. scale divides the counts, for a smaller copy.

#include "support/Documents.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace documents {

// One case for a test: the bytes are a function, so holding the list costs little and a caller can
// make the same case small. The scale divides integers, so it must not be zero, and one above a
// count leaves none of those elements. The readable flag is a constant and does not follow the
// scale.
struct HostileDocument
{
    QString name;      // what it is
    QString fileName;  // with the extension its reader needs
    bool readable;     // its text is read; else it is refused as damaged
    std::function<QByteArray(int scale)> bytes;
};

// The names differ (a0, a1, a2) because XML forbids the same attribute twice in one element; a
// repeated name would make the document malformed rather than slow. The text begins with a space,
// so it can be put straight after an element's name.
inline QByteArray attributes(int count)
{
    QByteArray out;
    out.reserve(count * 14);
    // One attribute takes at most 14 bytes up to eight digits: a49999 with its space and value
    // takes 11, so the reserved room is enough for the counts used here.
    for (int i = 0; i < count; ++i)
        out += " a" + QByteArray::number(i) + "=\"x\"";
    return out;
}

inline QByteArray relationships(const QByteArray &rootAttributes, int count, const QByteArray &mainTarget)
{
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                      "relationships\"" + rootAttributes + ">";
    rels.reserve(count * 110);
    for (int i = 0; i < count; ++i)
        rels += "<Relationship Id=\"r" + QByteArray::number(i)
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"m/"
            + QByteArray::number(i) + ".png\"/>";
    // The link to the main document comes last, so a reader that goes through the list in order
    // passes all the image links before it learns where the text is. With a count of 0 it is the
    // only link.
    rels += "<Relationship Id=\"main\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"" + mainTarget + "\"/></Relationships>";
    return rels;
}

inline QByteArray docxWith(const QString &member, const QByteArray &bytes)
{
    Entries entries = docx("<w:p><w:r><w:t>Текст</w:t></w:r></w:p>");
    // Any member of the same name goes first, so the archive holds one copy and a reader cannot
    // pick the plain one. A name the document did not have is simply added.
    entries.removeIf([&](const auto &entry) { return entry.first == member; });
    entries.append({member, bytes});
    return zipBytes(entries);
}

// Replaces the package file of a one-chapter book. The attributes crowd the package element
// itself, and items sets how many pictures the manifest lists; no files are added for those
// pictures.
inline QByteArray epubWithOpf(const QByteArray &packageAttributes, int items)
{
    Entries entries = epub({{"c1", "<p>Текст</p>"}}, "<itemref idref=\"c1\"/>");
    QByteArray manifest;
    manifest.reserve(items * 90);
    for (int i = 0; i < items; ++i)
        manifest += "<item id=\"i" + QByteArray::number(i) + "\" href=\"images/" + QByteArray::number(i)
            + ".png\" media-type=\"image/png\"/>";
    // The chapter is listed after the pictures, and the spine refers to it by this id, so finding
    // the text means getting past the whole manifest.
    manifest += "<item id=\"c1\" href=\"text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>";
    entries.removeIf([](const auto &entry) { return entry.first.endsWith(u".opf"); });
    entries.append({QStringLiteral("OEBPS/content.opf"),
                    "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\""
                        + packageAttributes + "><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                        "<dc:title>Книга</dc:title></metadata><manifest>" + manifest
                        + "</manifest><spine><itemref idref=\"c1\"/></spine></package>"});
    return zipBytes(entries);
}

// A PDF of one page that shows a form that shows another ten times, and so
// on levels deep, the last showing leaf: nine levels of "q Q" take hours.
inline QByteArray nestedFormsPdf(const QByteArray &leaf, int levels = 9)
{
    // Length counts the content alone; the line break before endstream is not part of it.
    const auto stream = [](const QByteArray &dictionary, const QByteArray &content) {
        return "<< " + dictionary + " /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
            + "\nendstream";
    };
    const QByteArray top = "X" + QByteArray::number(levels);
    // Objects are numbered by their place in this list, from 1: catalog, pages, page, page
    // content, font. The leaf form follows as object 6 and the form of level n as 6 + n, so with
    // nine levels the page points to object 15. An object added before the forms would shift these
    // numbers.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << "
                              "/Font << /F1 5 0 R >> /XObject << /" + top + " " + QByteArray::number(6 + levels)
                                  + " 0 R >> >> >>",
                              stream({}, "/" + top + " Do"), "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    const QByteArray form = "/Type /XObject /Subtype /Form /BBox [0 0 1 1]";
    // This is X0, the innermost form. It names the font in its own resources, since the leaf may
    // draw text with F1.
    objects.append(stream(form + " /Resources << /Font << /F1 5 0 R >> >>", leaf));
    // Each level shows the one below ten times, so the leaf is drawn 10 to the power of levels
    // times while the file grows by just one object a level. The inner form of level 1 is object
    // 6, which is 5 + level.
    for (int level = 1; level <= levels; ++level) {
        const QByteArray inner = "X" + QByteArray::number(level - 1);
        objects.append(stream(form + " /Resources << /XObject << /" + inner + " " + QByteArray::number(5 + level)
                                  + " 0 R >> >>",
                              ("/" + inner + " Do\n").repeated(10)));
    }
    return pdf(objects);
}

// Pages that never end or would take gigabytes: they are not read, and the
// extraction goes on.
inline QList<HostileDocument> hostilePdfs()
{
    // Both ignore the scale, as their size lies in the nesting and not in the bytes. Nine levels
    // draw the leaf a billion times: 100 pairs of q Q become a hundred billion, and ten letters
    // become ten billion.
    return {
        {QStringLiteral("pdf: a page that never ends"), QStringLiteral("endless.pdf"), false,
         [](int) { return nestedFormsPdf(QByteArray("q Q\n").repeated(100)); }},
        {QStringLiteral("pdf: a page of ten billion letters"), QStringLiteral("letters.pdf"), false,
         [](int) { return nestedFormsPdf("BT /F1 1 Tf 0 0 Td (" + QByteArray(10, 'a') + ") Tj ET"); }},
    };
}

inline QList<HostileDocument> hostileDocuments()
{
    // The function that uses this captures it by value, because it is called after
    // hostileDocuments() has returned and this local is gone.
    const QByteArray wordType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
    return {
        {QStringLiteral("fb2: 50,000 empty binary elements"), QStringLiteral("binaries.fb2"), true,
         [](int scale) {
             // The ids run b0, b1 and so on.
             QByteArray binaries;
             for (int i = 0; i < 50000 / scale; ++i)
                 binaries += "<binary id=\"b" + QByteArray::number(i) + "\" content-type=\"image/jpeg\"/>";
             QByteArray book = fb2("<body><section><p>Текст</p></section></body>" + binaries);
             // The cover asks for an id that none of the binaries has, so a search for it goes
             // through all of them and finds nothing. The cover is put in by replacing the opening
             // tag, so it depends on fb2() writing that tag in exactly this form.
             return book.replace("<title-info>", "<title-info><coverpage><image l:href=\"#none\"/></coverpage>");
         }},
        {QStringLiteral("html: author meta of a million &"), QStringLiteral("amps.html"), true,
         [](int scale) {
             // None of these begins an entity: what follows each is another ampersand or the
             // closing quote. A decoder that searches far ahead for a semicolon at each one would
             // do so a million times.
             return "<html><head><meta name=\"author\" content=\"" + QByteArray(1000000 / scale, '&')
                 + "\"></head><body><p>Текст</p></body></html>";
         }},
        {QStringLiteral("html: 300,000 unclosed <meta"), QStringLiteral("metas.html"), true,
         [](int scale) {
             // One closing bracket follows the whole run. At full size the run is 1.8 million
             // bytes, and a reader that looks for the end of each tag afresh would scan the rest
             // of it 300,000 times.
             QByteArray metas;
             for (int i = 0; i < 300000 / scale; ++i)
                 metas += "<meta ";
             return "<html><head>" + metas + "></head><body><p>Текст</p></body></html>";
         }},
        {QStringLiteral("epub: 50,000 attributes in the OPF"), QStringLiteral("crowded.epub"), false,
         [](int scale) { return epubWithOpf(attributes(50000 / scale), 0); }},
        {QStringLiteral("docx: 50,000 attributes in .rels"), QStringLiteral("crowded-rels.docx"), true,
         [](int scale) { return docxWith(QStringLiteral("_rels/.rels"), relationships(attributes(50000 / scale), 0, "word/document.xml")); }},
        {QStringLiteral("docx: 50,000 attributes in [Content_Types].xml"), QStringLiteral("crowded-types.docx"), true,
         [wordType](int scale) {
             // The Override still names the main document's type, so the crowded root element has
             // to be read through for the entry that matters.
             return docxWith(QStringLiteral("[Content_Types].xml"),
                             "<?xml version=\"1.0\"?><Types" + attributes(50000 / scale)
                                 + "><Override PartName=\"/word/document.xml\" ContentType=\"" + wordType
                                 + "\"/></Types>");
         }},
        {QStringLiteral("docx: 50,000 attributes in core.xml"), QStringLiteral("crowded-core.docx"), true,
         [](int scale) {
             // The title stands inside the crowded element, so the details cannot be had without
             // passing its attributes.
             return docxWith(QStringLiteral("docProps/core.xml"),
                             "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\""
                                 + attributes(50000 / scale) + "><dc:title>Книга</dc:title></cp:coreProperties>");
         }},
        {QStringLiteral("odt: 50,000 attributes in meta.xml"), QStringLiteral("crowded.odt"), true,
         [](int scale) {
             // Only the details member is heavy here; the text is in another member and stays as
             // odt() made it.
             Entries entries = odt("<text:p>Текст</text:p>");
             entries.append({QStringLiteral("meta.xml"),
                             "<?xml version=\"1.0\"?><office:document-meta xmlns:office=\"o\""
                                 + attributes(50000 / scale) + "><office:meta/></office:document-meta>"});
             return zipBytes(entries);
         }},
        {QStringLiteral("docx: a million relationships"), QStringLiteral("rels.docx"), true,
         [](int scale) { return docxWith(QStringLiteral("_rels/.rels"), relationships({}, 1000000 / scale, "word/document.xml")); }},
        {QStringLiteral("epub: a million manifest entries"), QStringLiteral("manifest.epub"), false,
         [](int scale) { return epubWithOpf({}, 1000000 / scale); }},
        // As many as the details' size limit lets through.
        {QStringLiteral("docx: 60,000 relationships"), QStringLiteral("rels60k.docx"), true,
         [](int scale) { return docxWith(QStringLiteral("_rels/.rels"), relationships({}, 60000 / scale, "word/document.xml")); }},
        {QStringLiteral("epub: 80,000 manifest entries"), QStringLiteral("manifest80k.epub"), true,
         [](int scale) { return epubWithOpf({}, 80000 / scale); }},
    };
}

} // namespace documents
