/*
 * Finds the parts of Word and OpenDocument packages by reading the small XML files that describe
 * them. Names from content types, relationships and the manifest all go through resolveTarget(),
 * so they come out as plain member names that can be compared with each other and looked up in the
 * archive. wordMainPart() and odfContentPart() trust a declared name only if the archive holds it,
 * and fall back to the customary name otherwise. A description that cannot be read counts as one
 * that declares nothing.
 */
#include "text/OfficePackage.h"

#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QDir>
#include <QMap>
#include <QUrl>
#include <QXmlStreamReader>

namespace package {

namespace {

// Both ends are needed. A type ending in wordprocessingml.document.main+xml passes; a
// spreadsheet's sheet.main+xml fails on the beginning, and Word's own styles+xml on the ending.
bool isWordMainType(QStringView type)
{
    return type.endsWith(u".main+xml")
        && (type.startsWith(u"application/vnd.openxmlformats-officedocument.wordprocessingml.")
            || type.startsWith(u"application/vnd.ms-word."));
}

// The content types the package declares for its parts, by member name.
QMap<QString, QString> overrides(ZipReader &zip)
{
    QMap<QString, QString> types;
    QByteArray bytes;
    if (zip.readDetails(u"[Content_Types].xml"_qs, &bytes) != ZipReader::Status::Ok)
        return types;
    QXmlStreamReader xml(uncrowded(bytes));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Override")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // Part names start with a slash, member names do not: "/word/document.xml" is stored as
        // "word/document.xml", the form that relatedPart() returns and wordMainPart() looks up.
        types.insert(resolveTarget(QString(), a.value(u"PartName"_qs).toString()),
                     a.value(u"ContentType"_qs).toString());
    }
    return types;
}

} // namespace

QString resolveTarget(const QString &source, const QString &target)
{
    if (target.isEmpty() || target.contains(u"://"_qs))
        return {};
    // The fragment is cut off before decoding, so that a "%23" in a file name becomes a "#" of the
    // name and does not end it.
    QString path = QUrl::fromPercentEncoding(target.section(QLatin1Char('#'), 0, 0).toUtf8());
    if (path.startsWith(QLatin1Char('/'))) {
        path.remove(0, 1);
    } else {
        // A relative target starts from the folder of its source: "../customXml/item1.xml" seen
        // from "word/document.xml" becomes "word/../customXml/item1.xml", then
        // "customXml/item1.xml" once cleaned. A source without a slash leaves the target at the
        // root.
        const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            path = source.left(slash + 1) + path;
    }
    path = QDir::cleanPath(path);
    // Must follow cleanPath(), which gathers the steps that climb out at the front: "a/../../b"
    // shows itself as "../b" only then.
    if (path.startsWith(u"../"_qs) || path == u".." || path == u".")
        return {};
    return path;
}

QString relationshipsOf(const QString &part)
{
    // Without a slash the index is -1, so left(0) is empty and mid(0) is the whole name; an empty
    // part thus yields "_rels/.rels".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + u"_rels/"_qs + part.mid(slash + 1) + u".rels"_qs;
}

namespace {

struct Relationship
{
    QString id;
    QString type;
    QString member; // empty when the target lies outside the package
};

// The relationships of sourcePart whose targets are not external.
QList<Relationship> internalRelationships(ZipReader &zip, const QString &sourcePart)
{
    QList<Relationship> found;
    QByteArray rels;
    if (zip.readDetails(relationshipsOf(sourcePart), &rels) != ZipReader::Status::Ok)
        return found;
    QXmlStreamReader xml(uncrowded(rels));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (a.value(u"TargetMode"_qs) != u"External")
            found.append({a.value(u"Id"_qs).toString(), a.value(u"Type"_qs).toString(),
                          resolveTarget(sourcePart, a.value(u"Target"_qs).toString())});
    }
    return found;
}

} // namespace

QString relatedPart(ZipReader &zip, const QString &sourcePart, QStringView typeSuffix)
{
    // Only the end of the type is compared, because the strict and transitional forms of Office
    // Open XML differ in what comes before it. The first match decides, even if its member is
    // empty.
    for (const Relationship &r : internalRelationships(zip, sourcePart))
        if (r.type.endsWith(typeSuffix))
            return r.member;
    return {};
}

QHash<QString, QString> relationshipTargets(ZipReader &zip, const QString &sourcePart)
{
    QHash<QString, QString> targets;
    for (const Relationship &r : internalRelationships(zip, sourcePart))
        if (!r.member.isEmpty())
            targets.insert(r.id, r.member);
    return targets;
}

QString wordMainPart(ZipReader &zip)
{
    // Spreadsheets and presentations have an office document too; only a
    // part typed as Word's main part, or one at Word's usual place, counts.
    const QMap<QString, QString> types = overrides(zip);
    const QString usual = u"word/document.xml"_qs;
    const QString related = relatedPart(zip, QString(), u"/officeDocument");
    if (!related.isEmpty() && zip.contains(related)
        && (isWordMainType(types.value(related)) || related == usual))
        return related;
    // The map is sorted by member name, so with several Word main parts the first by name is
    // chosen, whatever their order in the file.
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        if (isWordMainType(it.value()) && zip.contains(it.key()))
            return it.key();
    return zip.contains(usual) ? usual : QString();
}

QString odfContentPart(ZipReader &zip)
{
    QByteArray manifest;
    if (zip.readDetails(u"META-INF/manifest.xml"_qs, &manifest) == ZipReader::Status::Ok) {
        QXmlStreamReader xml(uncrowded(manifest));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"file-entry")
                continue;
            // Only the document's own content: embedded objects have theirs
            // in folders of their own.
            const QString path = resolveTarget(QString(),
                                               xml.attributes().value(u"full-path"_qs).toString());
            if (path.compare(u"content.xml"_qs, Qt::CaseInsensitive) == 0 && zip.contains(path))
                return path;
        }
    }
    // Reached without a readable manifest, and also when the manifest lists no content.xml that
    // the archive holds.
    return zip.contains(u"content.xml"_qs) ? u"content.xml"_qs : QString();
}

} // namespace package
