#include "text/Cp1251.h"
#include "text/DocumentReaders.h"
#include "text/TextCodec.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QFile>

namespace {

constexpr qint64 kMaxFb2Bytes = ZipReader::kMaxEntryBytes;

// The description (metadata, annotation), pictures, and the notes and
// comments bodies are left out, and so are the note links in the text; the
// main body's titles, epigraphs and verse lines are read.
XmlTextRules fb2Rules()
{
    XmlTextRules r;
    r.blocks = {u"p"_qs, u"v"_qs, u"subtitle"_qs, u"text-author"_qs, u"date"_qs,
                u"title"_qs, u"stanza"_qs, u"td"_qs, u"th"_qs};
    r.breaks = {u"empty-line"_qs};
    // A title-info strayed out of its description is still no text.
    r.skipped = {u"description"_qs, u"binary"_qs, u"stylesheet"_qs, u"title-info"_qs,
                 u"src-title-info"_qs, u"document-info"_qs, u"publish-info"_qs};
    r.skipIf = [](const QXmlStreamReader &xml) {
        const QStringView name = xml.name();
        if (name == u"body") {
            const QStringView kind = xml.attributes().value(u"name"_qs);
            return kind == u"notes" || kind == u"comments";
        }
        return name == u"a" && xml.attributes().value(u"type"_qs) == u"note";
    };
    // A body's own title is the book's; a section's is a heading of its depth.
    r.sections = {u"section"_qs};
    r.headingOf = [](const QXmlStreamReader &xml, int depth, int *level) {
        if (xml.name() != u"title")
            return ParagraphKind::Body;
        *level = depth;
        return depth == 0 ? ParagraphKind::Title : ParagraphKind::Heading;
    };
    return r;
}

// The base64 data of the FB2 binary with the given id. The binaries follow
// the text: they are found by their tags rather than by reading the whole
// book a second time.
QByteArray fb2Binary(const QByteArray &xml, const QString &id, QString *type)
{
    // Each search goes on from where the last ended: a book of many empty
    // binaries must not be searched to its end once for each.
    qsizetype at = xml.indexOf("<binary");
    while (at >= 0) {
        const qsizetype tagEnd = xml.indexOf('>', at);
        if (tagEnd < 0)
            break;
        const bool empty = xml.at(tagEnd - 1) == '/';
        QXmlStreamReader tag(xml.mid(at, tagEnd - at - (empty ? 1 : 0)) + "></binary>");
        const bool wanted = tag.readNextStartElement() && xmlAttribute(tag, u"id") == id;
        if (empty) {
            if (wanted)
                return {};
            at = xml.indexOf("<binary", tagEnd);
            continue;
        }
        const qsizetype end = xml.indexOf("</binary>", tagEnd);
        if (end < 0)
            break;
        if (!wanted) {
            at = xml.indexOf("<binary", end);
            continue;
        }
        *type = xmlAttribute(tag, u"content-type");
        const qsizetype dataStart = tagEnd + 1;
        // Base64 takes four characters for three bytes.
        if ((end - dataStart) / 4 * 3 > kMaxCoverBytes + 3)
            return {};
        return QByteArray::fromBase64(xml.mid(dataStart, end - dataStart));
    }
    return {};
}

// The title-info of the description, and the cover picture's binary.
DocumentInfo fb2Info(const QByteArray &bytes)
{
    DocumentInfo info;
    QStringList authors;
    QString coverId;
    QString publishYear;
    // The details are all in the description, ahead of the text.
    const qsizetype descriptionEnd = bytes.indexOf("</description>");
    QXmlStreamReader xml(replaceUndeclaredEntities(
        descriptionEnd < 0 ? bytes : bytes.left(descriptionEnd + QByteArrayView("</description>").size())));
    bool inTitleInfo = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::EndElement && name == u"title-info")
            inTitleInfo = false;
        if (token == QXmlStreamReader::EndElement && name == u"description")
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (name == u"title-info") {
            inTitleInfo = true;
        } else if (inTitleInfo && name == u"book-title") {
            info.title = xmlElementText(xml);
        } else if (inTitleInfo && name == u"author") {
            QStringList parts;
            QString nickname;
            while (xml.readNextStartElement()) {
                const QString part = xmlElementText(xml);
                if (xml.name() == u"first-name" || xml.name() == u"middle-name"
                    || xml.name() == u"last-name")
                    parts.append(part);
                else if (xml.name() == u"nickname")
                    nickname = part;
            }
            parts.removeAll(QString());
            authors.append(parts.isEmpty() ? nickname : parts.join(u' '));
        } else if (inTitleInfo && name == u"date") {
            const QString value = xmlAttribute(xml, u"value");
            const QString text = xmlElementText(xml);
            info.year = yearOf(value);
            if (info.year.isEmpty())
                info.year = yearOf(text);
        } else if (inTitleInfo && name == u"coverpage") {
            while (xml.readNextStartElement()) {
                if (coverId.isEmpty() && xml.name() == u"image")
                    coverId = xmlAttribute(xml, u"href").remove(0, 1);
                xml.skipCurrentElement();
            }
        } else if (name == u"publish-info") {
            while (xml.readNextStartElement())
                if (xml.name() == u"year")
                    publishYear = yearOf(xmlElementText(xml));
                else
                    xml.skipCurrentElement();
        }
    }
    info.author = joinedNames(authors);
    if (info.year.isEmpty())
        info.year = publishYear;
    if (!coverId.isEmpty())
        info.cover = fb2Binary(bytes, coverId, &info.coverMimeType);
    return info;
}

// Old Russian FB2 files are often cp1251 without saying so, which an XML
// reader would take for broken UTF-8; those are converted first.
QByteArray withKnownEncoding(const QByteArray &xml)
{
    const QByteArray declaration = xml.left(qMax<qsizetype>(xml.indexOf("?>"), 0));
    if (declaration.startsWith("<?xml") && declaration.contains("encoding"))
        return xml;
    if (textcodec::detect(xml) != textcodec::Encoding::Cp1251)
        return xml;
    return cp1251::decode(xml).toUtf8();
}

class Fb2Reader : public XmlDocumentReader
{
public:
    explicit Fb2Reader(QString path) : XmlDocumentReader(std::move(path), fb2Rules()) {}

protected:
    ReadOutcome openDocument() override
    {
        QByteArray xml;
        ZipReader zip;
        if (zip.open(m_path)) {
            QString member;
            for (const QString &name : zip.names())
                if (name.endsWith(u".fb2"_qs, Qt::CaseInsensitive)) {
                    member = name;
                    break;
                }
            const ZipReader::Status status = member.isEmpty() ? ZipReader::Status::Missing
                                                              : zip.read(member, &xml);
            if (status == ZipReader::Status::Encrypted)
                return ReadOutcome::Password;
            if (status != ZipReader::Status::Ok)
                return ReadOutcome::Damaged;
        } else {
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFb2Bytes)
                return ReadOutcome::Damaged;
            xml = file.readAll();
        }
        if (hasCrowdedElement(xml))
            return ReadOutcome::Damaged;
        xml = withKnownEncoding(xml);
        m_info = fb2Info(xml);
        m_reader.setDocument(xml);
        return ReadOutcome::Complete;
    }
};

} // namespace

std::unique_ptr<DocumentReader> makeFb2Reader(const QString &path)
{
    return std::make_unique<Fb2Reader>(path);
}
