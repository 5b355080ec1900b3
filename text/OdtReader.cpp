/*
 * Opens an OpenDocument text for XmlDocumentReader: openDocument() tells a password from damage,
 * hands the content part to the shared XML reader and fills in title, author and year. The rules
 * given to that reader decide which elements make paragraphs, which are passed over, and how
 * headings and picture descriptions are recognised. The archive lives only as long as
 * openDocument(), so whatever is needed from it is read there.
 */
#include "text/DocumentReaders.h"
#include "text/OfficePackage.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

namespace {

// Notes (citation and body) and tracked deletions are left out.
XmlTextRules odtRules()
{
    XmlTextRules r;
    r.blocks = {u"p"_qs, u"h"_qs};
    r.breaks = {u"line-break"_qs};
    r.spaces = {u"s"_qs, u"tab"_qs};
    r.skipped = {u"note"_qs, u"tracked-changes"_qs, u"annotation"_qs,
                 u"sequence-decls"_qs, u"automatic-styles"_qs, u"font-face-decls"_qs};
    // A picture's (a frame's) title and description are its words.
    r.pictureWords = [](QXmlStreamReader &xml, QString *words) {
        // The namespace must match as well as the name, since a title element also exists in
        // Dublin Core, where it names the document and not a picture.
        if ((xml.name() != u"title" && xml.name() != u"desc")
            || xml.namespaceUri() != u"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")
            return false;
        *words = xmlElementText(xml);
        return true;
    };
    r.headingOf = [](const QXmlStreamReader &xml, int, int *level) {
        // An outline-level of 3 gives level 3. A missing or unreadable one makes toInt() return 0,
        // which qMax raises to 1, so a heading has no level below 1.
        if (xml.name() != u"h")
            return ParagraphKind::Body;
        *level = qMax(1, xml.attributes().value(u"urn:oasis:names:tc:opendocument:xmlns:text:1.0"_qs,
                                                u"outline-level"_qs).toInt());
        return ParagraphKind::Heading;
    };
    return r;
}

// The meta.xml of an OpenDocument.
DocumentInfo metaInfo(ZipReader &zip)
{
    DocumentInfo info;
    QByteArray bytes;
    if (zip.readDetails(u"meta.xml"_qs, &bytes) != ZipReader::Status::Ok)
        return info;
    QString initialCreator;
    QString creator;
    QString created;
    QString date;
    QXmlStreamReader xml(uncrowded(bytes));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The name is a view into the reader and holds only until the reader moves on. The
        // comparisons therefore form one else-if chain, with nothing compared after an element's
        // text has been read.
        const QStringView name = xml.name();
        if (name == u"title")
            info.title = xmlElementText(xml);
        else if (name == u"initial-creator")
            initialCreator = xmlElementText(xml);
        else if (name == u"creator")
            creator = xmlElementText(xml);
        else if (name == u"creation-date")
            created = xmlElementText(xml);
        else if (name == u"date")
            date = xmlElementText(xml);
    }
    // In OpenDocument, creator and date belong to the last change, initial-creator and
    // creation-date to the beginning. The later pair serves only where the first is empty.
    info.author = initialCreator.isEmpty() ? creator : initialCreator;
    info.year = yearOf(created.isEmpty() ? date : created);
    return info;
}

class OdtReader : public XmlDocumentReader
{
public:
    explicit OdtReader(QString path) : XmlDocumentReader(std::move(path), odtRules()) {}

protected:
    ReadOutcome openDocument() override
    {
        ZipReader zip;
        if (!zip.open(m_path))
            return ReadOutcome::Damaged;
        QByteArray manifest;
        // A password-protected ODT keeps its parts encrypted inside a plain
        // ZIP; only the manifest tells.
        if (zip.readDetails(u"META-INF/manifest.xml"_qs, &manifest) == ZipReader::Status::Ok
            && manifest.contains("encryption-data"))
            return ReadOutcome::Password;
        QByteArray xml;
        const QString content = package::odfContentPart(zip);
        // Reached only after the password test: the encrypted parts of a locked document would
        // otherwise be taken for damage or parsed as XML.
        if (content.isEmpty() || zip.read(content, &xml) != ZipReader::Status::Ok)
            return ReadOutcome::Damaged;
        m_reader.setDocument(xml);
        m_info = metaInfo(zip);
        return ReadOutcome::Complete;
    }
};

} // namespace

std::unique_ptr<DocumentReader> makeOdtReader(const QString &path)
{
    return std::make_unique<OdtReader>(path);
}
