/*
 * Builds office, e-book and PDF documents in memory from small pieces of markup, and moves bytes
 * to and from disk. The builders for zipped formats return a list of member names and contents,
 * which becomes an archive through writeZip, or through zipBytes when the caller wants bytes
 * instead of a file. FB2 and PDF are single files, so their builders return finished bytes that
 * writeFile can store. Markup passed in is pasted unescaped, so callers must supply well-formed
 * fragments that use the namespace prefixes declared by the wrapper. Failures come back as false
 * or as an empty array, never as an exception thrown here.
 */
#pragma once
// Small real documents built by the tests themselves.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <utility>

#include <zip.h>

namespace documents {

// A small real PNG picture, for covers.
inline QByteArray pngCover()
{
    QImage image(8, 8, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; filling it gives the picture defined content.
    image.fill(Qt::darkRed);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using Entries = QList<std::pair<QString, QByteArray>>;

// Writes a ZIP archive with the given members, deflated.
inline bool writeZip(const QString &path, const Entries &entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto &[name, bytes] : entries) {
        // The archive copies the data only on close; keep it alive until then.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        // A successful add hands the source over to the archive, so it is freed here only when the
        // add failed. Discarding then drops the members added so far without writing them.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // Compression and writing happen in this call, so errors such as a full disk show up only in
    // its result.
    return zip_close(archive) == 0;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Empty input counts as success and leaves an empty file, since zero bytes written equals the
    // size asked for.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that can't be opened and an empty file both give an empty array, so callers can't
    // tell them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes of a ZIP archive holding entries, by way of a temporary file.
inline QByteArray zipBytes(const Entries &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    // The bytes are read before dir goes out of scope, which deletes the folder and the archive in
    // it.
    return dir.isValid() && writeZip(path, entries) ? readFile(path) : QByteArray();
}

inline QByteArray docxDocument(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
           "<w:body>" + body + "</w:body></w:document>";
}

inline Entries docx(const QByteArray &body)
{
    return {{QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>"},
            {QStringLiteral("word/document.xml"), docxDocument(body)}};
}

inline Entries odt(const QByteArray &body)
{
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
            {QStringLiteral("content.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
             "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">"
             "<office:body><office:text>" + body + "</office:text></office:body></office:document-content>"}};
}

inline QByteArray xhtml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">"
           "<head><title>Глава</title><style>p { margin: 0 }</style></head><body>" + body + "</body></html>";
}

// An EPUB whose spine lists chapters in the order given by spine (ids of
// chapters), which may differ from the manifest's order.
inline Entries epub(const QList<std::pair<QByteArray, QByteArray>> &chapters, const QByteArray &spine)
{
    QByteArray manifest;
    Entries entries{{QStringLiteral("mimetype"), "application/epub+zip"},
                    {QStringLiteral("META-INF/container.xml"),
                     "<?xml version=\"1.0\"?><container version=\"1.0\" "
                     "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                     "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                     "</rootfiles></container>"}};
    for (const auto &[id, body] : chapters) {
        // One id serves as manifest id, file name and link. With id c1 the href is text/c1.xhtml,
        // resolved against the package file's folder, so the member must be OEBPS/text/c1.xhtml.
        // Ids must therefore suit both XML attributes and file names.
        manifest += "<item id=\"" + id + "\" href=\"text/" + id + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        entries.append({QStringLiteral("OEBPS/text/") + QString::fromUtf8(id) + QStringLiteral(".xhtml"), xhtml(body)});
    }
    // The spine is inserted as given, so it must hold complete itemref elements whose idref values
    // match chapter ids.
    entries.append({QStringLiteral("OEBPS/content.opf"),
                    "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
                    "<manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>"});
    return entries;
}

inline QByteArray fb2(const QByteArray &bodies, const QByteArray &encoding = "utf-8")
{
    // The encoding changes only the XML declaration; nothing is converted here. The bodies need
    // their own body elements, as the wrapper adds none.
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"
           "<FictionBook xmlns=\"http://www.gribuser.ru/xml/fictionbook/2.0\" "
           "xmlns:l=\"http://www.w3.org/1999/xlink\">"
           "<description><title-info><book-title>Метаданные</book-title></title-info></description>"
           + bodies + "<binary id=\"c.jpg\" content-type=\"image/jpeg\">AAAA</binary></FictionBook>";
}

// A PDF of the given objects (numbered from 1, the first the catalog),
// with a cross-reference table that finds them.
inline QByteArray pdf(const QList<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    // The table has one entry more than there are objects, because entry 0 is the reserved head of
    // the free list.
    QByteArray xref = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, so it points at the object's first
        // byte. The header is 9 bytes, making the first entry 0000000009; if that object is the 4
        // bytes <<>>, its wrapping adds 16 and the second entry is 0000000029. The space before
        // the newline keeps each entry at the 20 bytes the format requires.
        xref += QByteArray::number(out.size()).rightJustified(10, '0') + " 00000 n \n";
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    // The table is joined directly after the objects, so the size of out at this point is the
    // table's own offset, which startxref must give.
    const QByteArray start = QByteArray::number(out.size());
    return out + xref + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1)
        + " /Root 1 0 R >>\nstartxref\n" + start + "\n%%EOF\n";
}

// An EPUB that names its title (Курочка Ряба), author (Народная сказка),
// year (1873) and a PNG cover.
Entries epubWithDetails(const QByteArray &body, const QByteArray &cover)
{
    // The cover is found in steps: the meta element names the manifest id cover, whose href
    // cover.png leads to OEBPS/cover.png. Changing one of these means changing the others.
    return {{u"mimetype"_qs, "application/epub+zip"},
            {u"META-INF/container.xml"_qs,
             "<?xml version=\"1.0\"?><container version=\"1.0\" "
             "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
             "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
             "</rootfiles></container>"},
            {u"OEBPS/content.opf"_qs,
             "<?xml version=\"1.0\" encoding=\"utf-8\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\">"
             "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Курочка Ряба</dc:title>"
             "<dc:creator>Народная сказка</dc:creator><dc:date>1873</dc:date>"
             "<meta name=\"cover\" content=\"cover\"/></metadata>"
             "<manifest><item id=\"c1\" href=\"text/c1.xhtml\" media-type=\"application/xhtml+xml\"/>"
             "<item id=\"cover\" href=\"cover.png\" media-type=\"image/png\"/></manifest>"
             "<spine><itemref idref=\"c1\"/></spine></package>"},
            {u"OEBPS/text/c1.xhtml"_qs, xhtml(body)},
            {u"OEBPS/cover.png"_qs, cover}};
}

} // namespace documents
