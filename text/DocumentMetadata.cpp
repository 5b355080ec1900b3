/*
 * Gathers title, author, year and cover from the details that books and pages carry in themselves.
 * Each format has its own function, which starts from an empty DocumentInfo and leaves empty what
 * the document does not tell. The XML formats are streamed once and matched by local name,
 * whatever the prefix; HTML is searched as plain text, since it need not be well-formed. An FB2
 * cover is decoded on the spot, while an EPUB cover comes back as a member name that coverBytes
 * can read later.
 */
#include "text/DocumentMetadata.h"

#include "text/OfficePackage.h"
#include "text/ParagraphBuilder.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

namespace metadata {

namespace {

// The text of the element the reader stands on, child elements' included;
// the reader ends on its end element.
QString elementText(QXmlStreamReader &xml)
{
    // Without IncludeChildElements a nested tag would be an error that ends the reading.
    // simplified() turns line breaks and indentation inside the element into single spaces.
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
}

// Compares the local name only, so "role" also finds opf:role and "href" finds l:href. A missing
// attribute and an empty one both give an empty string.
QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

// Keeps the first appearance of each name, in order: "A", "", "B", "A" gives "A, B".
QString joined(const QStringList &names)
{
    QStringList kept;
    for (const QString &n : names)
        if (!n.isEmpty() && !kept.contains(n))
            kept.append(n);
    return kept.join(u", "_qs);
}

} // namespace

QString yearOf(QStringView date)
{
    // Takes one run of digits at a time: in "12.05.1998" the runs "12" and "05" are too short and
    // "1998" is returned; "20030101" gives "2003".
    for (qsizetype i = 0; i < date.size(); ++i) {
        qsizetype end = i;
        while (end < date.size() && date[end] >= u'0' && date[end] <= u'9')
            ++end;
        if (end - i >= 4)
            return date.mid(i, 4).toString();
        // The character at end is no digit, so the loop's own step may pass over it.
        i = end;
    }
    return {};
}

// One pass collects creators, roles and manifest items; they are matched up only after it, because
// a refinement or a cover reference may stand before or after what it points to. coverMember must
// not be null.
DocumentInfo opfInfo(const QByteArray &opf, const QString &opfPath, QString *coverMember)
{
    DocumentInfo info;
    struct Creator { QString id, name, role; };
    QList<Creator> creators;
    QHash<QString, QString> roles; // EPUB 3 gives roles by refinement
    QHash<QString, QString> hrefById;
    QHash<QString, QString> typeById;
    QString coverId;
    QString coverByProperty;
    QString date;
    // An entity the document does not declare would stop the XML reader with an error.
    QXmlStreamReader xml(replaceUndeclaredEntities(opf));
    // atEnd() is also true after a parse error, so a broken package document still gives what was
    // gathered before the break.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"title" && info.title.isEmpty()) {
            info.title = elementText(xml);
        } else if (name == u"creator") {
            // Attributes have to be taken before elementText, which moves the reader on to the end
            // element, where there are none.
            Creator c{attribute(xml, u"id"), QString(), attribute(xml, u"role")};
            c.name = elementText(xml);
            creators.append(c);
        } else if (name == u"date") {
            const QString event = attribute(xml, u"event");
            const QString text = elementText(xml);
            // The first date holds until one marked as publication replaces it: a modification
            // date of 2015 followed by a publication date of 1998 gives 1998.
            if (date.isEmpty() || event == u"publication" || event == u"original-publication")
                date = text;
        } else if (name == u"meta") {
            const QString metaName = attribute(xml, u"name");
            const QString refines = attribute(xml, u"refines");
            if (metaName == u"cover")
                coverId = attribute(xml, u"content");
            else if (attribute(xml, u"property") == u"role" && refines.startsWith(u'#'))
                roles.insert(refines.mid(1), elementText(xml));
        } else if (name == u"item") {
            const QString id = attribute(xml, u"id");
            const QString href = attribute(xml, u"href");
            hrefById.insert(id, href);
            typeById.insert(id, attribute(xml, u"media-type"));
            // properties is a list parted by spaces, so "svg cover-image" has to match by word.
            if (attribute(xml, u"properties").split(u' ').contains(u"cover-image"_qs))
                coverByProperty = id;
        }
    }
    QStringList authors;
    for (const Creator &c : creators) {
        // A role on the creator itself outweighs a refinement. Creators without any role count as
        // authors; translators, editors and the like are left out.
        const QString role = c.role.isEmpty() ? roles.value(c.id) : c.role;
        if (role.isEmpty() || role == u"aut")
            authors.append(c.name);
    }
    // If every creator has some other role, the first one stands in, so that the book is not left
    // without a name.
    info.author = joined(authors.isEmpty() && !creators.isEmpty() ? QStringList{creators.first().name}
                                                                  : authors);
    info.year = yearOf(date);

    // The cover: EPUB 3's property, else EPUB 2's meta (which some books
    // fill with the picture's path instead of its id).
    QString id = !coverByProperty.isEmpty() ? coverByProperty : coverId;
    if (!hrefById.contains(id))
        for (auto it = hrefById.cbegin(); it != hrefById.cend(); ++it)
            if (!coverId.isEmpty() && it.value() == coverId)
                id = it.key();
    const QString href = hrefById.value(id);
    coverMember->clear();
    if (!href.isEmpty()) {
        *coverMember = package::resolveTarget(opfPath, href);
        info.coverMimeType = typeById.value(id);
    }
    return info;
}

namespace {

// The base64 data of the FB2 binary with the given id. The binaries follow
// the text: they are found by their tags rather than by reading the whole
// book a second time.
QByteArray fb2Binary(const QByteArray &xml, const QString &id, QString *type)
{
    for (qsizetype at = xml.indexOf("<binary"); at >= 0; at = xml.indexOf("<binary", at + 1)) {
        const qsizetype tagEnd = xml.indexOf('>', at);
        const qsizetype end = xml.indexOf("</binary>", at);
        if (tagEnd < 0 || end < 0)
            break;
        // Only the start tag is given to the XML reader, closed by hand to make a whole document;
        // the picture's data is not parsed. "/>" becomes ">" because the end tag is added anyway.
        QXmlStreamReader tag(xml.mid(at, tagEnd - at + 1).replace("/>", ">") + "</binary>");
        if (!tag.readNextStartElement() || attribute(tag, u"id") != id)
            continue;
        *type = attribute(tag, u"content-type");
        const qsizetype dataStart = tagEnd + 1;
        // Base64 takes four characters for three bytes.
        if ((end - dataStart) / 4 * 3 > kMaxCoverBytes + 3)
            return {};
        return QByteArray::fromBase64(xml.mid(dataStart, end - dataStart));
    }
    return {};
}

} // namespace

DocumentInfo fb2Info(const QByteArray &bytes)
{
    DocumentInfo info;
    QStringList authors;
    QString coverId;
    QString publishYear;
    // The details are all in the description, ahead of the text.
    const qsizetype descriptionEnd = bytes.indexOf("</description>");
    // The cut text lacks the end tags of its outer elements; the loop below leaves at the end of
    // the description, before the reader can run into that.
    QXmlStreamReader xml(replaceUndeclaredEntities(
        descriptionEnd < 0 ? bytes : bytes.left(descriptionEnd + QByteArrayView("</description>").size())));
    // Other parts of the description have authors and dates too, such as those of the file itself;
    // only the ones inside title-info describe the book.
    bool inTitleInfo = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::EndElement && name == u"title-info")
            inTitleInfo = false;
        if (token == QXmlStreamReader::EndElement && name == u"description")
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (name == u"title-info") {
            inTitleInfo = true;
        } else if (inTitleInfo && name == u"book-title") {
            info.title = elementText(xml);
        } else if (inTitleInfo && name == u"author") {
            QStringList parts;
            QString nickname;
            while (xml.readNextStartElement()) {
                // The reader now stands on the child's end element, which bears the same name, so
                // the tests below still see which child it was.
                const QString part = elementText(xml);
                if (xml.name() == u"first-name" || xml.name() == u"middle-name"
                    || xml.name() == u"last-name")
                    parts.append(part);
                else if (xml.name() == u"nickname")
                    nickname = part;
            }
            // Empty parts would leave double spaces: "A", "", "B" becomes "A B". The nickname
            // serves only when no part is left.
            parts.removeAll(QString());
            authors.append(parts.isEmpty() ? nickname : parts.join(u' '));
        } else if (inTitleInfo && name == u"date") {
            const QString value = attribute(xml, u"value");
            const QString text = elementText(xml);
            // The value attribute is the date in machine form; the text, which may be in words, is
            // used only when the attribute holds no year.
            info.year = yearOf(value);
            if (info.year.isEmpty())
                info.year = yearOf(text);
        } else if (inTitleInfo && name == u"coverpage") {
            // The first image is the cover. Its href "#cover.jpg" loses the first character to
            // match the binary's id "cover.jpg".
            while (xml.readNextStartElement()) {
                if (coverId.isEmpty() && xml.name() == u"image")
                    coverId = attribute(xml, u"href").remove(0, 1);
                xml.skipCurrentElement();
            }
        } else if (name == u"publish-info") {
            // Each child must be read or skipped to its end, or readNextStartElement would descend
            // into it instead of going on to the next. The year found here is used only if
            // title-info gave none.
            while (xml.readNextStartElement())
                if (xml.name() == u"year")
                    publishYear = yearOf(elementText(xml));
                else
                    xml.skipCurrentElement();
        }
    }
    info.author = joined(authors);
    if (info.year.isEmpty())
        info.year = publishYear;
    // The search goes through the full bytes, since the binaries lie beyond the part that was
    // parsed.
    if (!coverId.isEmpty())
        info.cover = fb2Binary(bytes, coverId, &info.coverMimeType);
    return info;
}

// The archive must already be open. A missing or unreadable part leaves the details empty and is
// not reported to the caller.
DocumentInfo ooxmlInfo(ZipReader &zip)
{
    DocumentInfo info;
    QString part = package::relatedPart(zip, QString(), u"/core-properties");
    if (part.isEmpty())
        part = u"docProps/core.xml"_qs;
    QByteArray bytes;
    if (zip.read(part, &bytes) != ZipReader::Status::Ok)
        return info;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"title")
            info.title = elementText(xml);
        else if (xml.name() == u"creator")
            info.author = elementText(xml);
        else if (xml.name() == u"created")
            info.year = yearOf(elementText(xml));
    }
    return info;
}

DocumentInfo odfInfo(ZipReader &zip)
{
    DocumentInfo info;
    QByteArray bytes;
    if (zip.read(u"meta.xml"_qs, &bytes) != ZipReader::Status::Ok)
        return info;
    QString initialCreator;
    QString creator;
    QString created;
    QString date;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"title")
            info.title = elementText(xml);
        else if (name == u"initial-creator")
            initialCreator = elementText(xml);
        else if (name == u"creator")
            creator = elementText(xml);
        else if (name == u"creation-date")
            created = elementText(xml);
        else if (name == u"date")
            date = elementText(xml);
    }
    // In OpenDocument, creator and date belong to the last change, so the initial creator and the
    // creation date come first. The choice waits for the end of the loop because the elements may
    // come in any order.
    info.author = initialCreator.isEmpty() ? creator : initialCreator;
    info.year = yearOf(created.isEmpty() ? date : created);
    return info;
}

namespace {

// The characters of the HTML text with its character references resolved.
QString htmlText(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype semicolon = text[i] == u'&' ? text.indexOf(u';', i) : -1;
        // An ampersand with no semicolon within 12 characters is taken as plain text.
        if (semicolon < 0 || semicolon - i > 12) {
            out += text[i];
            continue;
        }
        const QStringView name = text.sliced(i + 1, semicolon - i - 1);
        QString ch;
        if (name.startsWith(u'#')) {
            const bool hex = name.startsWith(u"#x") || name.startsWith(u"#X");
            bool ok = false;
            // "#x41" is read as hexadecimal and "#65" as decimal; both give "A". Zero and codes
            // beyond Unicode stay unresolved.
            const char32_t code = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                ch = QString::fromUcs4(&code, 1);
        } else {
            ch = htmlEntity(name);
        }
        // For an unknown reference only the ampersand is copied here; the following rounds copy
        // the rest, so it appears as written.
        if (ch.isEmpty()) {
            out += text[i];
            continue;
        }
        out += ch;
        i = semicolon;
    }
    return out;
}

// The value of the attribute name in the start tag tag ("<meta ...>").
QString tagAttribute(QStringView tag, QStringView name)
{
    // A match must lie past the tag's "<", which also makes the look at the character before it
    // valid.
    for (qsizetype at = tag.indexOf(name, 0, Qt::CaseInsensitive); at > 0;
         at = tag.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        // White space must come before the name, so that "name" is not found inside "data-name".
        if (!tag[at - 1].isSpace())
            continue;
        qsizetype i = at + name.size();
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size())
            return {};
        const QChar quote = tag[i];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = tag.indexOf(quote, i + 1);
            return end < 0 ? QString() : htmlText(tag.sliced(i + 1, end - i - 1));
        }
        qsizetype end = i;
        while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'>')
            ++end;
        return htmlText(tag.sliced(i, end - i));
    }
    return {};
}

} // namespace

DocumentInfo htmlInfo(QStringView html)
{
    DocumentInfo info;
    // The details are in the head; a page without one gives up at its body.
    qsizetype headEnd = html.indexOf(u"<body", 0, Qt::CaseInsensitive);
    if (headEnd < 0)
        headEnd = html.size();
    const QStringView head = html.first(headEnd);
    const qsizetype title = head.indexOf(u"<title", 0, Qt::CaseInsensitive);
    const qsizetype titleStart = title < 0 ? -1 : head.indexOf(u'>', title);
    if (titleStart >= 0) {
        qsizetype titleEnd = head.indexOf(u"</title", titleStart, Qt::CaseInsensitive);
        if (titleEnd < 0)
            titleEnd = head.size();
        // The cap is applied before references are resolved, so an unclosed title does not bring
        // in the whole head. The length cannot be negative, as titleEnd lies beyond titleStart.
        info.title = htmlText(head.sliced(titleStart + 1, qMin(titleEnd - titleStart - 1, kMaxInfoChars * 4)));
    }
    for (qsizetype meta = head.indexOf(u"<meta", 0, Qt::CaseInsensitive); meta >= 0;
         meta = head.indexOf(u"<meta", meta + 1, Qt::CaseInsensitive)) {
        const qsizetype end = head.indexOf(u'>', meta);
        if (end < 0)
            break;
        const QStringView tag = head.sliced(meta, end - meta);
        // Other meta tags are passed over; of several authors the last one stands.
        if (tagAttribute(tag, u"name").compare(u"author"_qs, Qt::CaseInsensitive) == 0)
            info.author = tagAttribute(tag, u"content");
    }
    return info;
}

QByteArray coverBytes(const QString &path, const QString &member)
{
    // The cover limit is given to the reader itself, so a larger member fails to read and gives
    // empty bytes, as do an empty name and an archive that does not open.
    ZipReader zip(kMaxCoverBytes, kMaxCoverBytes);
    QByteArray bytes;
    if (member.isEmpty() || !zip.open(path) || zip.read(member, &bytes) != ZipReader::Status::Ok)
        return {};
    return bytes;
}

} // namespace metadata
