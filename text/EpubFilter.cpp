/*
 * Gives the text of an EPUB paragraph by paragraph. open() goes from container.xml to the package
 * document and its spine, and leaves the chapters' names in m_chapters; nextParagraph() then
 * drains the XML reader and loads the next chapter when it runs dry. Chapters are read only when
 * reached, so the paragraphs before an encrypted one are still given. Names from the spine and
 * from encryption.xml are both decoded and cleaned, because they are compared as plain strings.
 */
#include "text/DocumentFilters.h"
#include "text/DocumentMetadata.h"
#include "text/HtmlRules.h"
#include "text/ParagraphFilter.h"
#include "text/XmlParagraphReader.h"
#include "text/ZipReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

using namespace filter_result;

namespace {

// The first rootfile decides, even when the container lists several. The result is empty when
// there is none.
QString rootFilePath(const QByteArray &container)
{
    QXmlStreamReader xml(container);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"rootfile")
            return xml.attributes().value(u"full-path"_qs).toString();
    }
    return {};
}

// The chapters in reading order: the spine's linear items (non-linear ones
// are notes and other side matter), as member names of the archive.
QStringList spineMembers(const QByteArray &opf, const QString &opfPath)
{
    QHash<QString, QString> hrefs;
    QStringList order;
    QXmlStreamReader xml(replaceUndeclaredEntities(opf));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"item")
            hrefs.insert(a.value(u"id"_qs).toString(), a.value(u"href"_qs).toString());
        else if (xml.name() == u"itemref" && a.value(u"linear"_qs) != u"no")
            order.append(a.value(u"idref"_qs).toString());
    }
    // This is "." when the package document lies at the archive's root. Otherwise
    // "OEBPS/content.opf" and "Text/ch%201.xhtml#top" give the member "OEBPS/Text/ch 1.xhtml".
    const QString base = QFileInfo(opfPath).path();
    QStringList members;
    QSet<QString> seen;
    // Ids are looked up only after the whole document is read, so the order of manifest and spine
    // does not matter.
    for (const QString &id : order) {
        QString href = hrefs.value(id);
        if (href.isEmpty())
            continue;
        // The fragment is cut off before decoding, so a "%23" becomes part of the file name and
        // does not start a fragment.
        href = QUrl::fromPercentEncoding(href.section(QLatin1Char('#'), 0, 0).toUtf8());
        const QString joined = base == u"." ? href : base + QLatin1Char('/') + href;
        const QString member = QDir::cleanPath(joined);
        // A "../" left at the front after cleaning leads out of the archive, and such an item is
        // dropped. A chapter listed twice is read once, at its first place.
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
    QXmlStreamReader xml(encryption);
    // Holds for the EncryptedData being read and is cleared at the start of each, so the method of
    // one font does not hide the next member. It relies on EncryptionMethod standing before
    // CipherReference.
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

class EpubFilter : public ParagraphFilter
{
public:
    explicit EpubFilter(QString path) : m_path(std::move(path)), m_reader(xhtmlRules()) {}

protected:
    FilterResult open() override
    {
        if (!m_zip.open(m_path))
            return FILTER_E_UNKNOWNFORMAT;
        QByteArray container;
        QByteArray opf;
        if (m_zip.read(u"META-INF/container.xml"_qs, &container) != ZipReader::Status::Ok)
            return FILTER_E_UNKNOWNFORMAT;
        const QString opfPath = rootFilePath(container);
        if (opfPath.isEmpty() || m_zip.read(opfPath, &opf) != ZipReader::Status::Ok)
            return FILTER_E_UNKNOWNFORMAT;
        m_chapters = spineMembers(opf, opfPath);
        QString cover;
        m_info = metadata::opfInfo(opf, opfPath, &cover);
        m_info.cover = metadata::coverBytes(m_path, cover);
        QByteArray encryption;
        if (m_zip.read(u"META-INF/encryption.xml"_qs, &encryption) == ZipReader::Status::Ok)
            m_encrypted = encryptedMembers(encryption);
        return S_OK;
    }

    FilterResult nextParagraph(QString *text) override
    {
        // A turn either returns or moves on by one chapter, so chapters without text are passed
        // over within a single call.
        for (;;) {
            if (m_reader.next(text) == S_OK)
                return S_OK;
            if (m_next >= m_chapters.size())
                return FILTER_E_END_OF_CHUNKS;
            // This encryption lies in the member's bytes, not in the ZIP format, so the list has
            // to be asked before reading. m_next has not moved yet, so a further call stops at the
            // same chapter.
            if (m_encrypted.contains(m_chapters.at(m_next)))
                return FILTER_E_PASSWORD;
            QByteArray chapter;
            switch (m_zip.read(m_chapters.at(m_next++), &chapter)) {
            case ZipReader::Status::Ok:
                m_reader.setDocument(chapter);
                break;
            case ZipReader::Status::Encrypted:
                return FILTER_E_PASSWORD;
            // The break leaves only the switch: the loop goes on with the next chapter in the
            // spine.
            case ZipReader::Status::Missing:
                break;
            // A chapter past the size limits, or a broken archive: the book
            // ends here.
            case ZipReader::Status::TooLarge:
            case ZipReader::Status::Corrupt:
                return FILTER_E_END_OF_CHUNKS;
            }
        }
    }

private:
    QString m_path;
    ZipReader m_zip;
    XmlParagraphReader m_reader;
    QStringList m_chapters;
    QSet<QString> m_encrypted;
    // The chapter to load next, one past the last one tried.
    qsizetype m_next = 0;
};

} // namespace

std::unique_ptr<DocumentFilter> makeEpubFilter(const QString &path)
{
    return std::make_unique<EpubFilter>(path);
}
