/*
 * Builds the table of contents from the package document, whose manifest names the nav document
 * and the NCX. The NCX is opened only when the nav is absent, cannot be read or gives no entries.
 * Both are walked as a stream of XML tokens with a running nesting depth, which becomes the level
 * of an entry. Targets are resolved against the member that holds the link, not against the
 * package document, since the two may lie in different folders.
 */
#include "text/EpubContents.h"

#include "text/OfficePackage.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QUrl>
#include <QXmlStreamReader>

namespace {

EpubTocEntry entryFor(const QString &source, const QString &href, const QString &title, int level)
{
    // Takes what follows the first "#" and decodes it, so that it can be compared with an id in
    // the chapter: "ch1.xhtml#part%201" gives "part 1". Without a "#" it is empty.
    const QString fragment = QUrl::fromPercentEncoding(href.section(QLatin1Char('#'), 1).toUtf8());
    return {title.simplified(), level, package::resolveTarget(source, href), fragment};
}

// EPUB 3: the links of the nav element of type "toc", nested lists giving
// the levels.
QList<EpubTocEntry> navEntries(const QByteArray &nav, const QString &source)
{
    QList<EpubTocEntry> entries;
    QXmlStreamReader xml(replaceUndeclaredEntities(nav));
    // Counts nav elements from the toc one inward and is 0 outside it, so a nav nested in the
    // table does not end it on closing.
    int navDepth = 0;
    int listDepth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"nav")
                navDepth += navDepth > 0 || xmlAttribute(xml, u"type").split(u' ').contains(u"toc"_qs) ? 1 : 0;
            else if (navDepth > 0 && name == u"ol")
                ++listDepth;
            else if (navDepth > 0 && name == u"a") {
                // The href is taken before the title, because reading the text moves the reader
                // off the start tag.
                const QString href = xmlAttribute(xml, u"href");
                const QString title = xmlElementText(xml);
                // A link in a list within a list gets level 2; one that stands in no list still
                // gets 1.
                if (!href.isEmpty() && !title.isEmpty())
                    entries.append(entryFor(source, href, title, qMax(1, listDepth)));
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"nav" && navDepth > 0)
                --navDepth;
            else if (navDepth > 0 && name == u"ol")
                --listDepth;
        }
    }
    return entries;
}

// EPUB 2: navPoints nested in the navMap, each with its label and target.
QList<EpubTocEntry> ncxEntries(const QByteArray &ncx, const QString &source)
{
    QList<EpubTocEntry> entries;
    QXmlStreamReader xml(replaceUndeclaredEntities(ncx));
    int depth = 0;
    // The label waiting for its content element. Using it also empties it, so a content element
    // with no new label before it adds no entry.
    QString title;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"navPoint")
                ++depth;
            else if (depth > 0 && xml.name() == u"text")
                title = xmlElementText(xml);
            else if (depth > 0 && xml.name() == u"content" && !title.isEmpty())
                entries.append(entryFor(source, xmlAttribute(xml, u"src"), std::exchange(title, QString()), depth));
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"navPoint") {
            --depth;
        }
    }
    return entries;
}

} // namespace

QList<EpubTocEntry> epubContents(ZipReader &zip, const QByteArray &opf, const QString &opfPath)
{
    QString nav;
    QString ncx;
    QXmlStreamReader xml(replaceUndeclaredEntities(opf));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"item")
            continue;
        const QString href = package::resolveTarget(opfPath, xmlAttribute(xml, u"href"));
        if (xmlAttribute(xml, u"properties").split(u' ').contains(u"nav"_qs))
            nav = href;
        else if (xmlAttribute(xml, u"media-type") == u"application/x-dtbncx+xml")
            ncx = href;
    }
    QByteArray bytes;
    QList<EpubTocEntry> entries;
    if (!nav.isEmpty() && zip.read(nav, &bytes) == ZipReader::Status::Ok)
        entries = navEntries(bytes, nav);
    if (entries.isEmpty() && !ncx.isEmpty() && zip.read(ncx, &bytes) == ZipReader::Status::Ok)
        entries = ncxEntries(bytes, ncx);
    return entries;
}
