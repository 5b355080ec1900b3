#include "text/HtmlRules.h"

const QStringList &htmlBlockElements()
{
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
    static const QStringList names = {u"head"_qs,   u"script"_qs, u"style"_qs, u"noscript"_qs,
                                      u"template"_qs, u"svg"_qs,  u"math"_qs,  u"rt"_qs,
                                      u"rp"_qs,     u"object"_qs, u"iframe"_qs};
    return names;
}

XmlTextRules xhtmlRules()
{
    XmlTextRules r;
    r.blocks = htmlBlockElements();
    r.breaks = {u"br"_qs};
    r.skipped = htmlSkippedElements();
    r.skipIf = [](const QXmlStreamReader &xml) {
        // Of an epub:switch only the default is read: a case is the same
        // content in a markup (MathML, ChemML) that readers may not know.
        if (xml.name() == u"case" && xml.namespaceUri() == u"http://www.idpf.org/2007/ops")
            return true;
        const QStringView type = xml.attributes().value(u"http://www.idpf.org/2007/ops"_qs,
                                                        u"type"_qs);
        return type == u"noteref" || type == u"footnote" || type == u"endnote"
            || type == u"rearnote";
    };
    return r;
}
