/*
 * Feeds the paragraphs of an OpenDocument text to the chunk calls of ParagraphFilter. Init() runs
 * open(), which reads the content part into memory and gives it to the XML reader; the archive is
 * closed again by the time GetChunk() asks nextParagraph() for text. The two steps share m_locked,
 * which carries a password found on opening to the first paragraph asked for.
 */
#include "text/DocumentFilters.h"
#include "text/DocumentMetadata.h"
#include "text/OfficePackage.h"
#include "text/ParagraphFilter.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

using namespace filter_result;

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
    return r;
}

class OdtFilter : public ParagraphFilter
{
public:
    explicit OdtFilter(QString path) : m_path(std::move(path)), m_reader(odtRules()) {}

protected:
    FilterResult open() override
    {
        ZipReader zip;
        if (!zip.open(m_path))
            return FILTER_E_UNKNOWNFORMAT;
        QByteArray manifest;
        // A password-protected ODT keeps its parts encrypted inside a plain
        // ZIP; only the manifest tells.
        if (zip.read(u"META-INF/manifest.xml"_qs, &manifest) == ZipReader::Status::Ok
            && manifest.contains("encryption-data"))
            m_locked = true;
        QByteArray xml;
        const QString content = package::odfContentPart(zip);
        // A locked file is let through with xml left empty and open() still returns S_OK; the
        // caller then learns of the password from GetChunk(), as nextParagraph() tests m_locked
        // before it touches the reader.
        if (!m_locked && (content.isEmpty() || zip.read(content, &xml) != ZipReader::Status::Ok))
            return FILTER_E_UNKNOWNFORMAT;
        m_reader.setDocument(xml);
        if (!m_locked)
            m_info = metadata::odfInfo(zip);
        return S_OK;
    }
    FilterResult nextParagraph(QString *text) override
    {
        return m_locked ? FILTER_E_PASSWORD : m_reader.next(text);
    }

private:
    QString m_path;
    XmlParagraphReader m_reader;
    bool m_locked = false;
};

} // namespace

std::unique_ptr<DocumentFilter> makeOdtFilter(const QString &path)
{
    return std::make_unique<OdtFilter>(path);
}
