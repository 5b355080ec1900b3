#include "text/DocumentReaders.h"
#include "text/EpubContents.h"
#include "text/HtmlRules.h"
#include "text/OfficePackage.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

QString rootFilePath(const QByteArray &container)
{
    QXmlStreamReader xml(uncrowded(container));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile")
            return xml.attributes().value(u"full-path"_qs).toString();
    }
    return {};
}

struct ManifestItem
{
    QString href;
    QString type;
    QString fallback;
};

// Whether a chapter of this media type is read as it is. Any other (foreign
// XML, JSON, a picture) is read through its fallback.
bool isReadableChapter(QStringView type)
{
    return type.isEmpty() || type == u"application/xhtml+xml" || type == u"image/svg+xml"
        || type == u"text/html" || type == u"application/x-dtbook+xml" || type == u"text/x-oeb1-document";
}

// The item read for a spine item: itself, or the first readable one of its
// fallback chain; itself when the chain has none.
QString readableItem(const QHash<QString, ManifestItem> &items, const QString &id)
{
    QSet<QString> visited;
    for (QString at = id; items.contains(at) && !visited.contains(at); at = items.value(at).fallback) {
        if (isReadableChapter(items.value(at).type))
            return at;
        visited.insert(at);
    }
    return id;
}

// The chapters in reading order: the spine's linear items (non-linear ones
// are notes and other side matter), as member names of the archive.
QStringList spineMembers(const QByteArray &opf, const QString &opfPath)
{
    QHash<QString, ManifestItem> items;
    QStringList order;
    QXmlStreamReader xml(replaceUndeclaredEntities(opf));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"item")
            items.insert(a.value(u"id"_qs).toString(),
                         {a.value(u"href"_qs).toString(), a.value(u"media-type"_qs).trimmed().toString().toLower(),
                          a.value(u"fallback"_qs).toString()});
        else if (xml.name() == u"itemref" && a.value(u"linear"_qs) != u"no")
            order.append(a.value(u"idref"_qs).toString());
    }
    const QString base = QFileInfo(opfPath).path();
    QStringList members;
    QSet<QString> seen;
    for (const QString &id : order) {
        QString href = items.value(readableItem(items, id)).href;
        if (href.isEmpty())
            continue;
        href = QUrl::fromPercentEncoding(href.section(QLatin1Char('#'), 0, 0).toUtf8());
        const QString joined = base == u"." ? href : base + QLatin1Char('/') + href;
        const QString member = QDir::cleanPath(joined);
        if (!member.startsWith(u"../"_qs) && !seen.contains(member)) {
            seen.insert(member);
            members.append(member);
        }
    }
    return members;
}

// Members that a publisher's DRM has encrypted, as META-INF/encryption.xml
// lists them; fonts that are merely obfuscated do not count.
QSet<QString> encryptedMembers(const QByteArray &encryption)
{
    QSet<QString> members;
    QXmlStreamReader xml(uncrowded(encryption));
    bool obfuscated = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"EncryptedData") {
            obfuscated = false;
        } else if (xml.name() == u"EncryptionMethod") {
            const QStringView algorithm = xml.attributes().value(u"Algorithm"_qs);
            obfuscated = algorithm == u"http://www.idpf.org/2008/embedding"
                || algorithm == u"http://ns.adobe.com/pdf/enc#RC";
        } else if (xml.name() == u"CipherReference" && !obfuscated) {
            members.insert(QDir::cleanPath(QUrl::fromPercentEncoding(
                xml.attributes().value(u"URI"_qs).toUtf8())));
        }
    }
    return members;
}

// The package document's details. *coverMember receives the archive member
// of the cover picture (relative to opfPath's folder), empty when there is
// none.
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
    QXmlStreamReader xml(replaceUndeclaredEntities(opf));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"title" && info.title.isEmpty()) {
            info.title = xmlElementText(xml);
        } else if (name == u"creator") {
            Creator c{xmlAttribute(xml, u"id"), QString(), xmlAttribute(xml, u"role")};
            c.name = xmlElementText(xml);
            creators.append(c);
        } else if (name == u"date") {
            const QString event = xmlAttribute(xml, u"event");
            const QString text = xmlElementText(xml);
            if (date.isEmpty() || event == u"publication" || event == u"original-publication")
                date = text;
        } else if (name == u"meta") {
            const QString metaName = xmlAttribute(xml, u"name");
            const QString refines = xmlAttribute(xml, u"refines");
            if (metaName == u"cover")
                coverId = xmlAttribute(xml, u"content");
            else if (xmlAttribute(xml, u"property") == u"role" && refines.startsWith(u'#'))
                roles.insert(refines.mid(1), xmlElementText(xml));
        } else if (name == u"item") {
            const QString id = xmlAttribute(xml, u"id");
            const QString href = xmlAttribute(xml, u"href");
            hrefById.insert(id, href);
            typeById.insert(id, xmlAttribute(xml, u"media-type"));
            if (xmlAttribute(xml, u"properties").split(u' ').contains(u"cover-image"_qs))
                coverByProperty = id;
        }
    }
    QStringList authors;
    for (const Creator &c : creators) {
        const QString role = c.role.isEmpty() ? roles.value(c.id) : c.role;
        if (role.isEmpty() || role == u"aut")
            authors.append(c.name);
    }
    info.author = joinedNames(authors.isEmpty() && !creators.isEmpty() ? QStringList{creators.first().name}
                                                                       : authors);
    // Converters fill the title and author they were not given with
    // "Unknown": such a book names neither.
    const auto isPlaceholder = [](const QString &text) {
        return text.simplified().compare(u"Unknown"_qs, Qt::CaseInsensitive) == 0;
    };
    if (isPlaceholder(info.author))
        info.author.clear();
    if (isPlaceholder(info.title) && info.author.isEmpty())
        info.title.clear();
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

// The bytes of the member of the archive at path, unless it is larger than a
// cover may be.
QByteArray coverBytes(const QString &path, const QString &member)
{
    ZipReader zip(kMaxCoverBytes, kMaxCoverBytes);
    QByteArray bytes;
    if (member.isEmpty() || !zip.open(path) || zip.read(member, &bytes) != ZipReader::Status::Ok)
        return {};
    return bytes;
}

class EpubReader : public DocumentReader
{
public:
    explicit EpubReader(QString path) : m_path(std::move(path)), m_reader(anchoredRules(this)) {}

protected:
    ReadOutcome openDocument() override
    {
        if (!m_zip.open(m_path))
            return ReadOutcome::Damaged;
        QByteArray container;
        QByteArray opf;
        if (m_zip.readDetails(u"META-INF/container.xml"_qs, &container) != ZipReader::Status::Ok)
            return ReadOutcome::Damaged;
        const QString opfPath = rootFilePath(container);
        if (opfPath.isEmpty() || m_zip.readDetails(opfPath, &opf) != ZipReader::Status::Ok
            || hasCrowdedElement(opf))
            return ReadOutcome::Damaged;
        m_chapters = spineMembers(opf, opfPath);
        m_read = QSet<QString>(m_chapters.cbegin(), m_chapters.cend());
        for (const EpubTocEntry &e : epubContents(m_zip, opf, opfPath))
            m_toc[e.member].append(e);
        QString cover;
        m_info = opfInfo(opf, opfPath, &cover);
        m_info.cover = coverBytes(m_path, cover);
        QByteArray encryption;
        if (m_zip.readDetails(u"META-INF/encryption.xml"_qs, &encryption) == ZipReader::Status::Ok)
            m_encrypted = encryptedMembers(encryption);
        return ReadOutcome::Complete;
    }

    bool nextParagraph(Paragraph *paragraph, ReadOutcome *end) override
    {
        for (;;) {
            if (m_reader.next(paragraph)) {
                m_marks.append(std::exchange(m_pending, {}));
                return true;
            }
            if (m_loaded >= 0 && !m_reader.problem().isEmpty())
                noteLoss(QStringLiteral("в главе \"%1\" %2, остаток главы пропущен")
                             .arg(m_chapters.at(m_loaded), m_reader.problem()));
            m_loaded = -1;
            if (m_next >= m_chapters.size())
                return false;
            const QString &member = m_chapters.at(m_next++);
            if (m_encrypted.contains(member)) {
                *end = ReadOutcome::Password;
                return false;
            }
            QByteArray chapter;
            // A chapter that cannot be read is passed over: the book goes on
            // with the next.
            switch (m_zip.read(member, &chapter)) {
            case ZipReader::Status::Ok:
                startMember(member);
                m_reader.setDocument(chapter);
                m_loaded = m_next - 1;
                break;
            case ZipReader::Status::Encrypted:
                *end = ReadOutcome::Password;
                return false;
            case ZipReader::Status::Missing:
                noteLoss(QStringLiteral("глава \"%1\" не найдена в архиве").arg(member));
                break;
            case ZipReader::Status::TooLarge:
                noteLoss(QStringLiteral("глава \"%1\" слишком велика и пропущена").arg(member));
                break;
            case ZipReader::Status::Corrupt:
                noteLoss(QStringLiteral("глава \"%1\" повреждена и пропущена").arg(member));
                break;
            }
        }
    }

private:
    // The entries of the table that point into a chapter wait for its
    // first paragraph or for the element that carries their id.
    static XmlTextRules anchoredRules(EpubReader *self)
    {
        XmlTextRules rules = xhtmlRules();
        rules.onStart = [self, inner = rules.onStart](const QXmlStreamReader &xml, XmlTextState &state) {
            if (inner)
                inner(xml, state);
            if (self->m_anchors.isEmpty())
                return;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == u"id" || a.name() == u"name")
                    self->m_pending.append(self->m_anchors.take(a.value().toString()));
        };
        // A note mark ("[6]", "*") that links to a note left out of the
        // reading is left out too; other such links are read.
        rules.inlineWords = [self, inner = rules.inlineWords, skip = rules.skipIf](QXmlStreamReader &xml,
                                                                                   QString *words) {
            if (xml.name() != u"a" || (skip && skip(xml)) || !self->linksOutOfReading(xmlAttribute(xml, u"href")))
                return inner && inner(xml, words);
            static const QRegularExpression mark(uR"(^(\*{1,3}|[\[({<]?\*?\d{1,4}\*?[\])}>]?|[¹²³⁰⁴-⁹]{1,4})$)"_qs);
            const QString text = xmlElementText(xml);
            *words = mark.match(text).hasMatch() ? QString() : text;
            return true;
        };
        return rules;
    }

    // Whether href points into a part of the book that is not read.
    bool linksOutOfReading(const QString &href) const
    {
        if (href.isEmpty() || href.startsWith(u'#') || href.contains(u':'))
            return false;
        const QString member = package::resolveTarget(m_current, href);
        return !member.isEmpty() && !m_read.contains(member);
    }

    void startMember(const QString &member)
    {
        m_current = member;
        m_anchors.clear();
        for (const EpubTocEntry &e : m_toc.value(member)) {
            if (e.fragment.isEmpty())
                m_pending.append({e.title, e.level, 0});
            else
                m_anchors[e.fragment].append({e.title, e.level, 0});
        }
    }

    QString m_path;
    ZipReader m_zip;
    QHash<QString, QList<EpubTocEntry>> m_toc;
    QHash<QString, QList<ContentsEntry>> m_anchors;
    QList<ContentsEntry> m_pending;
    XmlParagraphReader m_reader;
    QStringList m_chapters;
    QSet<QString> m_read; // the chapters' members
    QString m_current; // the member of the chapter being read
    QSet<QString> m_encrypted;
    qsizetype m_next = 0;
    qsizetype m_loaded = -1; // the chapter m_reader holds
};

} // namespace

std::unique_ptr<DocumentReader> makeEpubReader(const QString &path)
{
    return std::make_unique<EpubReader>(path);
}
