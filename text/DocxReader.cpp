#include "text/DocumentReaders.h"
#include "text/DocxStyles.h"
#include "text/EmbeddedPage.h"
#include "text/OfficePackage.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr std::size_t kMaxFieldDepth = 64;

// A field is its code (instrText, and the results of fields nested in the
// code) between "begin" and "separate", then its result up to "end"; only
// results that lie in no code are read.
void trackFields(const QXmlStreamReader &xml, XmlTextState &state, const docx::StyleKinds &styles)
{
    if (xml.name() == u"fldChar") {
        const QString type = xmlAttribute(xml, u"fldCharType");
        if (type == u"begin" && state.open.size() < kMaxFieldDepth)
            state.open.push_back(true);
        else if (type == u"separate" && !state.open.empty())
            state.open.back() = false;
        else if (type == u"end" && !state.open.empty())
            state.open.pop_back();
        state.hideText = std::find(state.open.begin(), state.open.end(), true) != state.open.end();
    } else if (xml.name() == u"framePr") {
        const QString dropCap = xmlAttribute(xml, u"dropCap");
        if (dropCap == u"drop" || dropCap == u"margin")
            state.runOn = true;
    } else if (xml.name() == u"pStyle") {
        // A style of styles.xml says what it is; a document without them
        // may still use Word's own ids.
        static const QRegularExpression heading(u"^[Hh]eading ?([1-9])$"_qs);
        const QString style = xmlAttribute(xml, u"val");
        const auto known = styles.constFind(style);
        const QRegularExpressionMatch m = heading.match(style);
        if (known != styles.cend()) {
            state.kind = known->kind;
            state.level = known->level;
        } else if (m.hasMatch()) {
            state.kind = ParagraphKind::Heading;
            state.level = m.captured(1).toInt();
        } else if (style == u"Title") {
            state.kind = ParagraphKind::Title;
        }
    } else if (xml.name() == u"outlineLvl" && state.kind != ParagraphKind::Title) {
        // The paragraph's own level outweighs its style's. Levels count
        // from 0; 9 is body text.
        const int level = xmlAttribute(xml, u"val").toInt() + 1;
        if (level >= 1 && level <= 9) {
            state.kind = ParagraphKind::Heading;
            state.level = level;
        } else if (level == 10) {
            state.kind = ParagraphKind::Body;
            state.level = 0;
        }
    }
}

// The core properties (docProps/core.xml or wherever the package's
// relationship puts them).
DocumentInfo coreProperties(ZipReader &zip)
{
    DocumentInfo info;
    QString part = package::relatedPart(zip, QString(), u"/core-properties");
    if (part.isEmpty())
        part = u"docProps/core.xml"_qs;
    QByteArray bytes;
    if (zip.readDetails(part, &bytes) != ZipReader::Status::Ok)
        return info;
    QXmlStreamReader xml(uncrowded(bytes));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"title")
            info.title = xmlElementText(xml);
        else if (xml.name() == u"creator")
            info.author = xmlElementText(xml);
        else if (xml.name() == u"created")
            info.year = yearOf(xmlElementText(xml));
    }
    return info;
}

// Only the main story is read: headers, footers, comments and the notes
// (footnotes.xml, endnotes.xml) are left out, and so are the note marks.
// Paragraph properties are looked at only for a drop cap's frame.
// A phonetic guide (ruby text) is left out: its base is what is read.
XmlTextRules docxRules(std::function<QList<Paragraph>(const QXmlStreamReader &)> embedded,
                       const docx::StyleKinds *styles)
{
    XmlTextRules r;
    r.blocks = {u"p"_qs};
    r.breaks = {u"br"_qs, u"cr"_qs};
    r.spaces = {u"tab"_qs, u"ptab"_qs};
    r.skipped = {u"instrText"_qs, u"delText"_qs, u"del"_qs, u"footnoteReference"_qs,
                 u"endnoteReference"_qs, u"commentReference"_qs, u"Fallback"_qs, u"tabs"_qs,
                 u"rPr"_qs, u"pPrChange"_qs, u"sectPr"_qs, u"rt"_qs};
    r.textElements = {u"t"_qs};
    r.onStart = [styles](const QXmlStreamReader &xml, XmlTextState &state) {
        trackFields(xml, state, *styles);
    };
    r.pictureWords = [](QXmlStreamReader &xml, QString *words) {
        if (xml.name() != u"docPr")
            return false;
        *words = xmlAttribute(xml, u"descr");
        return true;
    };
    r.embedded = std::move(embedded);
    return r;
}

class DocxReader : public XmlDocumentReader
{
public:
    explicit DocxReader(QString path)
        : XmlDocumentReader(std::move(path),
                            docxRules([this](const QXmlStreamReader &xml) { return chunk(xml); },
                                      &m_styles))
    {
    }

private:
    // An alternative-format chunk: a page of HTML, MHT or plain text that
    // the document shows in this place.
    QList<Paragraph> chunk(const QXmlStreamReader &xml) const
    {
        if (xml.name() != u"altChunk")
            return {};
        const QString member = m_chunks.value(xmlAttribute(xml, u"id"));
        ZipReader zip;
        QByteArray bytes;
        if (member.isEmpty() || !zip.open(m_path) || zip.read(member, &bytes) != ZipReader::Status::Ok)
            return {};
        return embeddedPageParagraphs(member, bytes);
    }

    QHash<QString, QString> m_chunks; // relationship id -> member
    docx::StyleKinds m_styles;

protected:
    ReadOutcome openDocument() override
    {
        ZipReader zip;
        if (!zip.open(m_path))
            return ReadOutcome::Damaged;
        const QString main = package::wordMainPart(zip);
        if (main.isEmpty())
            return ReadOutcome::Damaged;
        QByteArray xml;
        switch (zip.read(main, &xml)) {
        case ZipReader::Status::Ok:
            break;
        case ZipReader::Status::Encrypted:
            return ReadOutcome::Password;
        default:
            return ReadOutcome::Damaged;
        }
        m_chunks = package::relationshipTargets(zip, main);
        QString stylesPart = package::relatedPart(zip, main, u"/styles");
        if (stylesPart.isEmpty())
            stylesPart = package::resolveTarget(main, u"styles.xml"_qs);
        QByteArray styles;
        if (zip.readDetails(stylesPart, &styles) == ZipReader::Status::Ok)
            m_styles = docx::paragraphStyleKinds(uncrowded(styles));
        m_reader.setDocument(xml);
        m_info = coreProperties(zip);
        return ReadOutcome::Complete;
    }
};

} // namespace

std::unique_ptr<DocumentReader> makeDocxReader(const QString &path)
{
    return std::make_unique<DocxReader>(path);
}
