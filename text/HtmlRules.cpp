/*
 * Holds the knowledge of HTML that does not depend on how a page is scanned: lists of element
 * names, heading levels and the decoding of character references. xhtmlRules bundles the lists
 * with callbacks for an XML-driven reader, so that chapters follow the same block and skip lists
 * as loosely written pages. The callbacks share the caller's QXmlStreamReader, so how far each one
 * advances it is part of its contract.
 */
#include "text/HtmlRules.h"

#include "text/ParagraphBuilder.h"

const QStringList &htmlBlockElements()
{
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid. The names are in lower case; a caller that must accept "DIV" has to compare without
    // regard to case.
    static const QStringList names = {
        u"p"_qs,      u"div"_qs,     u"h1"_qs,         u"h2"_qs,      u"h3"_qs,
        u"h4"_qs,     u"h5"_qs,      u"h6"_qs,         u"li"_qs,      u"dt"_qs,
        u"dd"_qs,     u"tr"_qs,      u"td"_qs,         u"th"_qs,      u"blockquote"_qs,
        u"pre"_qs,    u"section"_qs, u"article"_qs,    u"header"_qs,  u"footer"_qs,
        u"ul"_qs,     u"ol"_qs,      u"table"_qs,      u"caption"_qs, u"figcaption"_qs,
        u"hr"_qs,     u"body"_qs,    u"address"_qs,    u"center"_qs,  u"title"_qs,
    };
    return names;
}

const QStringList &htmlSkippedElements()
{
    // An object's content is its fallback, read as the object itself is not.
    static const QStringList names = {u"head"_qs,     u"script"_qs, u"style"_qs, u"noscript"_qs,
                                      u"template"_qs, u"rt"_qs,     u"rp"_qs,    u"param"_qs,
                                      u"iframe"_qs};
    return names;
}

int htmlHeadingLevel(QStringView name)
{
    // The size is checked first, which makes both index accesses valid. "h3" gives '3' - '0' = 3,
    // while "hr" fails the digit range and gives 0.
    if (name.size() != 2 || (name[0] != u'h' && name[0] != u'H') || name[1] < u'1' || name[1] > u'6')
        return 0;
    return name[1].unicode() - u'0';
}

// Copies the text in runs between the references it can decode; an undecodable one stays inside
// its run. For "&#x44F;" semi is 6 and the name "#x44F", so "44F" is read as hexadecimal, U+044F
// is written and start becomes 7.
QString decodeCharacterReferences(QStringView text)
{
    QString out;
    qsizetype start = 0;
    for (qsizetype amp = text.indexOf(QLatin1Char('&')); amp >= 0;
         amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        // Entity names are short; looking no further keeps a page full of
        // bare ampersands from costing quadratic time.
        qsizetype semi = text.sliced(amp, qMin<qsizetype>(12, text.size() - amp))
                                   .indexOf(QLatin1Char(';'));
        if (semi < 0)
            continue;
        semi += amp;
        const QStringView name = text.sliced(amp + 1, semi - amp - 1);
        QString ch;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                ? name.sliced(2).toUInt(&ok, 16)
                : name.sliced(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            ch = htmlEntity(name);
        }
        if (ch.isEmpty())
            continue;
        out += text.sliced(start, amp - start);
        out += ch;
        start = semi + 1;
    }
    // A decoded reference always moves start past its semicolon, so zero means that nothing was
    // replaced.
    if (start == 0)
        return text.toString();
    out += text.sliced(start);
    return out;
}

const QStringList &svgSkippedElements()
{
    static const QStringList names = {u"title"_qs, u"desc"_qs, u"metadata"_qs, u"defs"_qs,
                                      u"style"_qs, u"script"_qs};
    return names;
}

QString formulaWords(QXmlStreamReader &xml)
{
    const QString alternative = xmlAttribute(xml, u"alttext").simplified();
    if (!alternative.isEmpty()) {
        // Moves to the element's end, so the reader stands in the same place as after the token
        // loop.
        xml.skipCurrentElement();
        return alternative;
    }
    // The tokens of the formula one by one; its annotations (the same
    // formula in TeX or another markup) are left out.
    QStringList tokens;
    // The depth starts at 1 for the formula element itself and reaches 0 at its end tag.
    // skipCurrentElement consumes an annotation's end tag too, so annotations must not be counted.
    // Malformed XML stops the loop through atEnd, and the tokens found so far are returned. A
    // formula with the tokens x, = and 2 gives "x = 2".
    for (int depth = 1; depth > 0 && !xml.atEnd();) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name().startsWith(u"annotation"))
                xml.skipCurrentElement();
            else
                ++depth;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (const QString token = xml.text().toString().simplified(); !token.isEmpty())
                tokens.append(token);
            break;
        default:
            break;
        }
    }
    return tokens.join(u' ');
}

XmlTextRules xhtmlRules()
{
    XmlTextRules r;
    // SVG's text element is added so that each text of a drawing becomes a paragraph of its own.
    r.blocks = htmlBlockElements() + QStringList{u"text"_qs};
    r.breaks = {u"br"_qs};
    r.spaces = {u"tspan"_qs};
    r.skipped = htmlSkippedElements();
    // When this returns true the formula has been consumed up to its end element; when it returns
    // false the reader has not moved.
    r.inlineWords = [](QXmlStreamReader &xml, QString *words) {
        if (xml.name() != u"math")
            return false;
        *words = formulaWords(xml);
        return true;
    };
    // Reads only an attribute, so unlike the formula callback it leaves the reader on the start
    // element.
    r.pictureWords = [](QXmlStreamReader &xml, QString *words) {
        if (xml.name() != u"img")
            return false;
        *words = xmlAttribute(xml, u"alt");
        return true;
    };
    // The namespace is checked along with the name because HTML has elements called title, style
    // and script as well.
    r.skipIf = [](const QXmlStreamReader &xml) {
        // Of a drawing only its text is read.
        if (xml.namespaceUri() == u"http://www.w3.org/2000/svg" && svgSkippedElements().contains(xml.name()))
            return true;
        // Of an epub:switch only the default is read: a case is the same
        // content in a markup (MathML, ChemML) that readers may not know.
        if (xml.name() == u"case" && xml.namespaceUri() == u"http://www.idpf.org/2007/ops")
            return true;
        const QStringView type = xml.attributes().value(u"http://www.idpf.org/2007/ops"_qs,
                                                        u"type"_qs);
        return type == u"noteref" || type == u"footnote" || type == u"endnote"
            || type == u"rearnote";
    };
    // The level is written in both cases: 0 goes with body text, 1 to 6 with a heading.
    r.headingOf = [](const QXmlStreamReader &xml, int, int *level) {
        *level = htmlHeadingLevel(xml.name());
        return *level > 0 ? ParagraphKind::Heading : ParagraphKind::Body;
    };
    return r;
}
