#include "text/DocumentFilters.h"
#include "text/DocumentMetadata.h"
#include "text/OfficePackage.h"
#include "text/ParagraphFilter.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <algorithm>

using namespace filter_result;

namespace {

constexpr std::size_t kMaxFieldDepth = 64;

// The value of a WordprocessingML attribute, whatever prefix the file gives
// its namespace.
QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// A field is its code (instrText, and the results of fields nested in the
// code) between "begin" and "separate", then its result up to "end"; only
// results that lie in no code are read.
void trackFields(const QXmlStreamReader &xml, XmlTextState &state)
{
    if (xml.name() == u"fldChar") {
        const QString type = attribute(xml, u"fldCharType");
        if (type == u"begin" && state.open.size() < kMaxFieldDepth)
            state.open.push_back(true);
        else if (type == u"separate" && !state.open.empty())
            state.open.back() = false;
        else if (type == u"end" && !state.open.empty())
            state.open.pop_back();
        state.hideText = std::find(state.open.begin(), state.open.end(), true) != state.open.end();
    } else if (xml.name() == u"framePr") {
        const QString dropCap = attribute(xml, u"dropCap");
        if (dropCap == u"drop" || dropCap == u"margin")
            state.runOn = true;
    }
}

// Only the main story is read: headers, footers, comments and the notes
// (footnotes.xml, endnotes.xml) are left out, and so are the note marks.
// Paragraph properties are looked at only for a drop cap's frame.
XmlTextRules docxRules()
{
    XmlTextRules r;
    r.blocks = {u"p"_qs};
    r.breaks = {u"br"_qs, u"cr"_qs};
    r.spaces = {u"tab"_qs, u"ptab"_qs};
    r.skipped = {u"instrText"_qs, u"delText"_qs, u"del"_qs, u"footnoteReference"_qs,
                 u"endnoteReference"_qs, u"commentReference"_qs, u"Fallback"_qs, u"tabs"_qs,
                 u"rPr"_qs, u"pPrChange"_qs, u"sectPr"_qs};
    r.textElements = {u"t"_qs};
    r.onStart = trackFields;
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
        const QString main = package::wordMainPart(zip);
        if (main.isEmpty())
            return FILTER_E_UNKNOWNFORMAT;
        QByteArray xml;
        switch (zip.read(main, &xml)) {
        case ZipReader::Status::Ok:
            break;
        case ZipReader::Status::Encrypted:
            return FILTER_E_PASSWORD;
        default:
            return FILTER_E_UNKNOWNFORMAT;
        }
        m_reader.setDocument(xml);
        m_info = metadata::ooxmlInfo(zip);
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
