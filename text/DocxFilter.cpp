#include "text/DocumentFilters.h"
#include "text/ParagraphFilter.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

using namespace filter_result;

namespace {

// Only the main story is read: headers, footers, comments and the notes
// (footnotes.xml, endnotes.xml) are left out, and so are the note marks.
XmlTextRules docxRules()
{
    XmlTextRules r;
    r.blocks = {u"p"_qs};
    r.breaks = {u"br"_qs, u"cr"_qs};
    r.spaces = {u"tab"_qs, u"ptab"_qs};
    r.skipped = {u"instrText"_qs, u"delText"_qs, u"del"_qs, u"footnoteReference"_qs,
                 u"endnoteReference"_qs, u"commentReference"_qs, u"Fallback"_qs, u"pPr"_qs,
                 u"rPr"_qs};
    r.textElements = {u"t"_qs};
    return r;
}

class DocxFilter : public ParagraphFilter
{
public:
    explicit DocxFilter(QString path) : m_path(std::move(path)), m_reader(docxRules()) {}

protected:
    FilterResult open() override
    {
        ZipReader zip;
        if (!zip.open(m_path))
            return FILTER_E_UNKNOWNFORMAT;
        QByteArray xml;
        switch (zip.read(u"word/document.xml"_qs, &xml)) {
        case ZipReader::Status::Ok:
            break;
        case ZipReader::Status::Encrypted:
            return FILTER_E_PASSWORD;
        default:
            return FILTER_E_UNKNOWNFORMAT;
        }
        m_reader.setDocument(xml);
        return S_OK;
    }
    FilterResult nextParagraph(QString *text) override { return m_reader.next(text); }

private:
    QString m_path;
    XmlParagraphReader m_reader;
};

} // namespace

std::unique_ptr<DocumentFilter> makeDocxFilter(const QString &path)
{
    return std::make_unique<DocxFilter>(path);
}
