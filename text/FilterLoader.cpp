/*
 * Chooses a document filter from the first 4096 bytes of a file, going from signatures that settle
 * the matter to weaker evidence. A ZIP container is opened and judged by its entries; PDF, RTF and
 * OLE headers come next, then markup, MIME types and the name. The order matters: the loose tests
 * at the end count on the earlier ones having ruled the binary formats out.
 */
#include "text/FilterLoader.h"

#include "text/DocumentFilters.h"
#include "text/OfficePackage.h"
#include "text/ZipReader.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

bool nameEndsWith(const QString &path, std::initializer_list<const char16_t *> suffixes)
{
    for (const char16_t *s : suffixes)
        if (path.endsWith(QStringView(s), Qt::CaseInsensitive))
            return true;
    return false;
}

std::unique_ptr<DocumentFilter> zipFilter(const QString &path)
{
    ZipReader zip;
    if (!zip.open(path))
        return nullptr;
    QByteArray mimetype;
    // A missing or unreadable entry, or one that names another type, is not final: the package's
    // structure decides below.
    if (zip.contains(u"mimetype"_qs) && zip.read(u"mimetype"_qs, &mimetype) == ZipReader::Status::Ok) {
        mimetype = mimetype.trimmed();
        if (mimetype == "application/epub+zip")
            return makeEpubFilter(path);
        // The prefix also takes in subtypes such as
        // "application/vnd.oasis.opendocument.text-template".
        if (mimetype.startsWith("application/vnd.oasis.opendocument.text"))
            return makeOdtFilter(path);
    }
    if (!package::wordMainPart(zip).isEmpty())
        return makeDocxFilter(path);
    // OpenDocument spreadsheets and drawings hold a content.xml too, so the name has to say that
    // this is text.
    if (zip.contains(u"content.xml"_qs) && nameEndsWith(path, {u".odt", u".ott"}))
        return makeOdtFilter(path);
    if (zip.contains(u"META-INF/container.xml"_qs))
        return makeEpubFilter(path);
    for (const QString &name : zip.names())
        if (name.endsWith(u".fb2"_qs, Qt::CaseInsensitive))
            return makeFb2Filter(path);
    return nullptr;
}

} // namespace

std::unique_ptr<DocumentFilter> loadDocumentFilter(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(4096);
    file.close();

    if (head.startsWith("PK\x03\x04"))
        return zipFilter(path);
    if (head.left(1024).contains("%PDF-"))
        return makePdfFilter(path);
    if (head.startsWith("{\\rtf"))
        return makeRtfFilter(path);
    // Encrypted Word, Excel and PowerPoint documents of the ZIP-based formats
    // are OLE containers; the old binary formats are too, and have no filter.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return nameEndsWith(path, {u".docx", u".docm", u".dotx", u".xlsx", u".pptx"})
            ? makeProtectedDocumentFilter()
            : nullptr;
    // A name that promises a binary format the content does not bear out is
    // a broken or mislabelled document, not text to be read as it is.
    if (nameEndsWith(path, {u".docx", u".docm", u".odt", u".epub", u".pdf", u".fb2.zip",
                            u".rtf", u".doc", u".xlsx", u".pptx", u".zip"}))
        return nullptr;
    if (head.contains("<FictionBook"))
        return makeFb2Filter(path);

    const QMimeDatabase db;
    const QMimeType byContent = db.mimeTypeForData(head);
    const QMimeType byName = db.mimeTypeForFile(QFileInfo(path), QMimeDatabase::MatchExtension);
    // Either type is enough, so a fragment that does not look like HTML is still read as such when
    // it is named .html.
    for (const QMimeType &type : {byContent, byName}) {
        if (type.inherits(u"text/html"_qs) || type.inherits(u"application/xhtml+xml"_qs))
            return makeHtmlFilter(path);
    }
    if (nameEndsWith(path, {u".fb2"}))
        return makeFb2Filter(path);
    // An empty file counts as text only here: an empty "a.docx" has already been refused by its
    // name.
    if (head.isEmpty() || byContent.inherits(u"text/plain"_qs))
        return makePlainTextFilter(path);
    return nullptr;
}
