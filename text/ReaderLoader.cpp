#include "text/ReaderLoader.h"

#include "base/AppError.h"
#include "text/DocumentReaders.h"
#include "text/FileBytes.h"
#include "text/OfficePackage.h"
#include "text/TextCodec.h"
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

} // namespace

// A form feed or an escape sequence here and there is text still.
bool looksLikeText(QByteArrayView head)
{
    switch (textcodec::detect(head)) {
    case textcodec::Encoding::Utf16LE:
    case textcodec::Encoding::Utf16BE:
    case textcodec::Encoding::Utf16LENoBom:
    case textcodec::Encoding::Utf16BENoBom:
        return true;
    default:
        break;
    }
    qsizetype controls = 0;
    for (const char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0)
            return false;
        controls += b < 0x20 && b != '\t' && b != '\n' && b != '\r';
    }
    return controls <= 4 || controls * 10 <= head.size();
}

namespace {

// Null with *isZip false when the file is no ZIP archive at all.
std::unique_ptr<DocumentReader> zipReader(const QString &path, bool *isZip)
{
    ZipReader zip;
    *isZip = zip.open(path);
    if (!*isZip)
        return nullptr;
    QByteArray mimetype;
    if (zip.contains(u"mimetype"_qs) && zip.readDetails(u"mimetype"_qs, &mimetype) == ZipReader::Status::Ok) {
        mimetype = mimetype.trimmed();
        if (mimetype == "application/epub+zip")
            return makeEpubReader(path);
        if (mimetype.startsWith("application/vnd.oasis.opendocument.text"))
            return makeOdtReader(path);
    }
    if (!package::wordMainPart(zip).isEmpty())
        return makeDocxReader(path);
    if (zip.contains(u"content.xml"_qs) && nameEndsWith(path, {u".odt", u".ott"}))
        return makeOdtReader(path);
    if (zip.contains(u"META-INF/container.xml"_qs))
        return makeEpubReader(path);
    for (const QString &name : zip.names())
        if (name.endsWith(u".fb2"_qs, Qt::CaseInsensitive))
            return makeFb2Reader(path);
    // An archive named as a document but without the document's own parts
    // (an ODT without content.xml) is a broken document.
    if (nameEndsWith(path, {u".docx", u".docm", u".odt", u".ott", u".epub", u".fb2.zip"}))
        return makeUnreadableDocument(ReadOutcome::Damaged);
    return nullptr;
}

} // namespace

std::unique_ptr<DocumentReader> loadDocumentReader(const QString &path)
{
    const std::unique_ptr<QFile> file = filebytes::openRegular(path, true);
    if (!file)
        return nullptr;
    const QByteArray head = file->read(4096);
    file->close();

    // Signatures decide only where the content bears them out: a text that
    // happens to begin with "PK" or mention "%PDF-" is read as text.
    if (head.startsWith("PK")) {
        bool isZip = false;
        std::unique_ptr<DocumentReader> reader = zipReader(path, &isZip);
        if (isZip)
            return reader;
    }
    if (head.left(1024).contains("%PDF-") && pdfOpens(path))
        return makePdfReader(path);
    if (head.startsWith("{\\rtf"))
        return makeRtfReader(path);
    // Encrypted Word, Excel and PowerPoint documents of the ZIP-based formats
    // are OLE containers; the old binary formats are too, and have no reader.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return nameEndsWith(path, {u".docx", u".docm", u".dotx", u".xlsx", u".pptx"})
            ? makeUnreadableDocument(ReadOutcome::Password)
            : nullptr;
    // A name that promises a binary format the content does not bear out is
    // a broken or mislabelled document, not text to be read as it is.
    if (nameEndsWith(path, {u".docx", u".docm", u".odt", u".epub", u".pdf", u".fb2.zip",
                            u".rtf", u".doc", u".xlsx", u".pptx", u".zip"}))
        return makeUnreadableDocument(ReadOutcome::Damaged);
    if (head.contains("<FictionBook"))
        return makeFb2Reader(path);

    const QMimeDatabase db;
    const QMimeType byContent = db.mimeTypeForData(head);
    const QMimeType byName = db.mimeTypeForFile(QFileInfo(path), QMimeDatabase::MatchExtension);
    for (const QMimeType &type : {byContent, byName}) {
        if (type.inherits(u"text/html"_qs) || type.inherits(u"application/xhtml+xml"_qs))
            return makeHtmlReader(path);
    }
    if (nameEndsWith(path, {u".fb2"}))
        return makeFb2Reader(path);
    if (head.isEmpty() || byContent.inherits(u"text/plain"_qs) || looksLikeText(head))
        return makePlainTextReader(path);
    return nullptr;
}
