#include "text/XmlRepair.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <vector>

namespace xmlrepair {

namespace {

struct OpenTag
{
    QStringView name;
    qsizetype start; // of its '<'
    qsizetype end;   // of its '>'
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

QStringView nameAt(const QString &xml, qsizetype from)
{
    qsizetype end = from;
    while (end < xml.size() && isNameChar(xml[end]))
        ++end;
    return QStringView(xml).sliced(from, end - from);
}

// Where the markup that starts at lt ("<!--", "<![CDATA[", "<?", "<!")
// ends, past its closing characters; lt itself when it is a tag, -1 when it
// does not end.
qsizetype pastSpecial(const QString &xml, qsizetype lt)
{
    const QStringView rest = QStringView(xml).sliced(lt);
    const auto past = [&](QStringView close, qsizetype from) {
        const qsizetype end = xml.indexOf(close, from);
        return end < 0 ? -1 : end + close.size();
    };
    if (rest.startsWith(u"<!--"))
        return past(u"-->", lt + 4);
    if (rest.startsWith(u"<![CDATA["))
        return past(u"]]>", lt + 9);
    if (rest.startsWith(u"<?"))
        return past(u"?>", lt + 2);
    if (rest.startsWith(u"<!")) {
        // A document type, maybe with declarations in brackets.
        int brackets = 0;
        for (qsizetype i = lt + 2; i < xml.size(); ++i) {
            if (xml[i] == u'[')
                ++brackets;
            else if (xml[i] == u']')
                --brackets;
            else if (xml[i] == u'>' && brackets <= 0)
                return i + 1;
        }
        return -1;
    }
    return lt;
}

// The '>' that ends the tag at lt, quotes minded; -1 when a '<' outside
// quotes or the document's end comes first.
qsizetype tagEnd(const QString &xml, qsizetype lt)
{
    QChar quote;
    for (qsizetype i = lt + 1; i < xml.size(); ++i) {
        const QChar c = xml[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        } else if (c == u'<') {
            return -1;
        }
    }
    return -1;
}

// A tag that cannot be read: up to its first '>', it keeps its name and its
// well-formed attributes. A '<' that starts no name is text.
bool mendTag(QString *xml, qsizetype lt)
{
    const bool endTag = lt + 1 < xml->size() && xml->at(lt + 1) == u'/';
    const QStringView name = nameAt(*xml, lt + (endTag ? 2 : 1));
    if (name.isEmpty() || !name.front().isLetter()) {
        xml->replace(lt, 1, u"&lt;"_qs);
        return true;
    }
    const qsizetype gt = xml->indexOf(u'>', lt);
    if (gt < 0)
        return false;
    const QString raw = xml->mid(lt, gt - lt + 1);
    QString mended = (endTag ? u"</"_qs : u"<"_qs) + name.toString();
    if (!endTag) {
        static const QRegularExpression attribute(
            uR"(\s([A-Za-z_][-\w.:]*)\s*=\s*("[^"<]*"|'[^'<]*'))"_qs);
        QStringList names;
        QRegularExpressionMatchIterator it = attribute.globalMatch(raw, 1 + name.size());
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (names.contains(m.captured(1)))
                continue;
            names.append(m.captured(1));
            mended += u' ' + m.captured(1) + u'=' + m.captured(2);
        }
    }
    mended += !endTag && raw.endsWith(u"/>") ? u"/>"_qs : u">"_qs;
    if (mended == raw)
        return false;
    xml->replace(lt, raw.size(), mended);
    return true;
}

// An end tag that closes no open element is dropped; one that closes an
// element further out closes the elements left open inside it first, as
// HTML does, so that their text stays where it was (a Word run's text).
bool mendEndTag(QString *xml, const std::vector<OpenTag> &open, qsizetype lt, qsizetype gt)
{
    const QStringView name = nameAt(*xml, lt + 2);
    if (!open.empty() && open.back().name == name)
        return false;
    for (auto outer = open.rbegin(); outer != open.rend(); ++outer) {
        if (outer->name != name)
            continue;
        QString ends;
        for (auto inner = open.rbegin(); inner != outer; ++inner)
            ends += u"</"_qs + inner->name.toString() + u'>';
        xml->insert(lt, ends);
        return true;
    }
    xml->remove(lt, gt - lt + 1);
    return true;
}

} // namespace

QString decoded(const QByteArray &xml)
{
    if (const auto bom = QStringConverter::encodingForData(xml, u'<')) {
        QStringDecoder decoder(*bom);
        return decoder.decode(xml);
    }
    static const QRegularExpression declared(uR"(^\s*<\?xml[^>]*encoding\s*=\s*["']([-\w.:]+)["'])"_qs);
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(xml.left(256)));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(xml);
    }
    return QString::fromUtf8(xml);
}

bool mend(QString *xml, qsizetype at)
{
    std::vector<OpenTag> open;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lt = xml->indexOf(u'<', pos);
        if (lt < 0 || lt >= at)
            return false;
        const qsizetype special = pastSpecial(*xml, lt);
        if (special != lt) {
            if (special < 0 || special > at)
                return false;
            pos = special;
            continue;
        }
        const qsizetype gt = tagEnd(*xml, lt);
        if (gt < 0 || gt >= at)
            return mendTag(xml, lt);
        const bool endTag = xml->at(lt + 1) == u'/';
        if (endTag && gt + 1 == at)
            return mendEndTag(xml, open, lt, gt);
        const QStringView name = nameAt(*xml, lt + (endTag ? 2 : 1));
        if (endTag) {
            if (!open.empty())
                open.pop_back();
        } else if (xml->at(gt - 1) != u'/') {
            open.push_back({name, lt, gt});
        }
        pos = gt + 1;
    }
}

} // namespace xmlrepair
