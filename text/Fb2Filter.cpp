#include "text/Cp1251.h"
#include "text/DocumentFilters.h"
#include "text/DocumentMetadata.h"
#include "text/ParagraphFilter.h"
#include "text/TextCodec.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QFile>

using namespace filter_result;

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
    r.skipped = {u"description"_qs, u"binary"_qs, u"stylesheet"_qs};
    r.skipIf = [](const QXmlStreamReader &xml) {
        const QStringView name = xml.name();
        if (name == u"body") {
            const QStringView kind = xml.attributes().value(u"name"_qs);
            return kind == u"notes" || kind == u"comments";
        }
        return name == u"a" && xml.attributes().value(u"type"_qs) == u"note";
    };
    return r;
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

class Fb2Filter : public ParagraphFilter
{
public:
    explicit Fb2Filter(QString path) : m_path(std::move(path)), m_reader(fb2Rules()) {}

protected:
    FilterResult open() override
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
                return FILTER_E_PASSWORD;
            if (status != ZipReader::Status::Ok)
                return FILTER_E_UNKNOWNFORMAT;
        } else {
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFb2Bytes)
                return FILTER_E_ACCESS;
            xml = file.readAll();
        }
        xml = withKnownEncoding(xml);
        m_info = metadata::fb2Info(xml);
        m_reader.setDocument(xml);
        return S_OK;
    }
    FilterResult nextParagraph(QString *text) override { return m_reader.next(text); }

private:
    QString m_path;
    XmlParagraphReader m_reader;
};

} // namespace

std::unique_ptr<DocumentFilter> makeFb2Filter(const QString &path)
{
    return std::make_unique<Fb2Filter>(path);
}
