/*
 * Reads the style definitions into a table by style id, then settles what each style makes of its
 * paragraphs by walking its basedOn chain until a style in it decides. The two passes are kept
 * apart because a style may be based on one defined later in the XML. A style whose chain decides
 * nothing is left out of the result.
 */
#include "text/DocxStyles.h"

#include "text/XmlParagraphReader.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <optional>

namespace docx {

namespace {

// A chain of basedOn longer than this is a loop or a hostile file.
constexpr int kMaxBasedOn = 32;

struct Style
{
    QString name;
    QString basedOn;
    int outline = -1; // w:outlineLvl, from 0; 9 is body text; -1 not set
};

// What the style says by itself; nullopt when it leaves it to its base.
std::optional<StyleKind> ownKind(const Style &style)
{
    // The outline level is asked before the name: a style named "heading 1" with outlineLvl 2
    // becomes a heading of level 3. Levels count from 0 in the XML and from 1 here.
    if (style.outline >= 0 && style.outline <= 8)
        return StyleKind{ParagraphKind::Heading, style.outline + 1};
    // Body text is an answer, not nullopt: it stops the walk, so a style based on a heading can
    // opt out.
    if (style.outline >= 9)
        return StyleKind{};
    static const QRegularExpression heading(u"^heading ?([1-9])$"_qs,
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = heading.match(style.name);
    if (m.hasMatch())
        return StyleKind{ParagraphKind::Heading, m.captured(1).toInt()};
    if (style.name.compare(u"Title"_qs, Qt::CaseInsensitive) == 0)
        return StyleKind{ParagraphKind::Title, 0};
    return std::nullopt;
}

} // namespace

StyleKinds paragraphStyleKinds(const QByteArray &stylesXml)
{
    QHash<QString, Style> styles;
    QXmlStreamReader xml(stylesXml);
    QString id; // of the paragraph style being read, empty outside one
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"style") {
            id.clear();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"style") {
            const QString type = xmlAttribute(xml, u"type");
            // A style with no type counts as a paragraph style. For other types id stays empty,
            // and their children are passed over below.
            id = type.isEmpty() || type == u"paragraph" ? xmlAttribute(xml, u"styleId") : QString();
            if (!id.isEmpty())
                styles.insert(id, Style{});
        } else if (id.isEmpty()) {
            continue;
        } else if (name == u"name") {
            styles[id].name = xmlAttribute(xml, u"val").simplified();
        } else if (name == u"basedOn") {
            styles[id].basedOn = xmlAttribute(xml, u"val");
        } else if (name == u"outlineLvl") {
            bool ok = false;
            const int level = xmlAttribute(xml, u"val").toInt(&ok);
            if (ok && level >= 0)
                styles[id].outline = level;
        } else if (name == u"rPr" || name == u"tblPr" || name == u"tcPr" || name == u"trPr") {
            // pPr must not join this list, because outlineLvl sits inside it.
            xml.skipCurrentElement();
        }
    }
    StyleKinds kinds;
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        const Style *style = &it.value();
        std::optional<StyleKind> kind;
        for (int step = 0; style && step < kMaxBasedOn; ++step) {
            kind = ownKind(*style);
            if (kind)
                break;
            // A style without a base has an empty basedOn, which is never a key, so the walk ends
            // here just as for a base that is not defined.
            const auto base = styles.constFind(style->basedOn);
            style = base != styles.cend() ? &base.value() : nullptr;
        }
        if (kind)
            kinds.insert(it.key(), *kind);
    }
    return kinds;
}

} // namespace docx
