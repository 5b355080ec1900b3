/*
 * Identifies a file's format by asking the listed formats for evidence and keeping the strongest.
 * A FileProbe carries the path and first bytes through the checks and caches the costlier
 * findings, so several formats can ask for the same thing cheaply. The check functions only grade
 * the file; documentFormatOf() weighs their answers using each format's declared maximum and its
 * place in the list. The name and MIME type lists are derived from the same table.
 */
#include "text/DocumentFormats.h"

#include "text/DocumentReaders.h"
#include "text/OfficePackage.h"
#include "text/ReaderLoader.h"
#include "text/ZipReader.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

FileProbe::FileProbe(QString path, QByteArray head) : m_path(std::move(path)), m_head(std::move(head)) {}

FileProbe::~FileProbe() = default;

bool FileProbe::nameEndsWith(const QStringList &suffixes) const
{
    // The suffix must follow a dot and may itself contain one: "a.fb2.zip" matches "fb2.zip", but
    // "myodt" does not match "odt". The size test keeps the index of that dot from going below
    // zero.
    for (const QString &s : suffixes)
        if (m_path.endsWith(s, Qt::CaseInsensitive) && m_path.size() > s.size()
            && m_path.at(m_path.size() - s.size() - 1) == QLatin1Char('.'))
            return true;
    return false;
}

ZipReader *FileProbe::zip()
{
    // Set before trying, so a file that is no archive is not opened again for each format that
    // asks. The pointer stays owned by the probe.
    if (!m_zipTried) {
        m_zipTried = true;
        // Signatures decide only where the content bears them out: a text
        // that happens to begin with "PK" is read as text.
        if (m_head.startsWith("PK")) {
            m_zip = std::make_unique<ZipReader>();
            if (!m_zip->open(m_path))
                m_zip.reset();
        }
    }
    return m_zip.get();
}

const QByteArray &FileProbe::zipType()
{
    // A missing or unreadable member is cached as an empty value, which differs from the unset
    // optional that means nobody has asked yet.
    if (!m_zipType) {
        QByteArray type;
        if (ZipReader *z = zip(); z && z->contains(u"mimetype"_qs)
            && z->readDetails(u"mimetype"_qs, &type) == ZipReader::Status::Ok)
            type = type.trimmed();
        else
            type.clear();
        m_zipType = type;
    }
    return *m_zipType;
}

const QMimeType &FileProbe::typeByContent()
{
    // Judged from the head alone, so content beyond those bytes has no influence.
    if (!m_byContent)
        m_byContent = QMimeDatabase().mimeTypeForData(m_head);
    return *m_byContent;
}

const QMimeType &FileProbe::typeByName()
{
    // MatchExtension keeps the content out of it, so this answer stays independent of
    // typeByContent().
    if (!m_byName)
        m_byName = QMimeDatabase().mimeTypeForFile(QFileInfo(m_path), QMimeDatabase::MatchExtension);
    return *m_byName;
}

namespace {

bool zipHolds(FileProbe &f, const QString &name)
{
    return f.zip() && f.zip()->contains(name);
}

Evidence plainText(FileProbe &f)
{
    // An empty file counts as plain text. Fallback is the weakest positive grade, so any format
    // with real evidence wins over this one.
    return f.head().isEmpty() || f.typeByContent().inherits(u"text/plain"_qs) || looksLikeText(f.head())
        ? Evidence::Fallback
        : Evidence::None;
}

Evidence pdf(FileProbe &f)
{
    // The marker may stand after some leading bytes, but within the first 1024. Parsing the file
    // is the costly half and runs only once the marker is found.
    return f.head().left(1024).contains("%PDF-") && pdfOpens(f.path()) ? Evidence::Signature : Evidence::None;
}

Evidence docx(FileProbe &f)
{
    return f.zip() && !package::wordMainPart(*f.zip()).isEmpty() ? Evidence::Part : Evidence::None;
}

Evidence odt(FileProbe &f)
{
    // A prefix test, so the template type, which continues with "-template", is accepted too.
    if (f.zipType().startsWith("application/vnd.oasis.opendocument.text"))
        return Evidence::OwnType;
    // Other OpenDocument kinds, such as spreadsheets, also hold a content.xml, so without a
    // declared type the file name has to agree.
    return zipHolds(f, u"content.xml"_qs) && f.nameEndsWith({u"odt"_qs, u"ott"_qs}) ? Evidence::Part : Evidence::None;
}

Evidence epub(FileProbe &f)
{
    if (f.zipType() == "application/epub+zip")
        return Evidence::OwnType;
    return zipHolds(f, u"META-INF/container.xml"_qs) ? Evidence::Part : Evidence::None;
}

Evidence fb2(FileProbe &f)
{
    // Three grades from one check: an archive with an .fb2 member, the root tag within the head,
    // or merely the name. A file known only by its name therefore loses to HTML when that finds
    // its type.
    if (f.zip())
        for (const QString &name : f.zip()->names())
            if (name.endsWith(u".fb2"_qs, Qt::CaseInsensitive))
                return Evidence::Part;
    if (f.head().contains("<FictionBook"))
        return Evidence::ContentType;
    return f.nameEndsWith({u"fb2"_qs}) ? Evidence::Name : Evidence::None;
}

Evidence html(FileProbe &f)
{
    // Either source is enough, so a file named .html counts even when its content is not
    // recognized as such.
    for (const QMimeType *type : {&f.typeByContent(), &f.typeByName()})
        if (type->inherits(u"text/html"_qs) || type->inherits(u"application/xhtml+xml"_qs))
            return Evidence::ContentType;
    return Evidence::None;
}

Evidence rtf(FileProbe &f)
{
    return f.head().startsWith("{\\rtf") ? Evidence::Signature : Evidence::None;
}

} // namespace

// The list is built once and lives to the end of the program, so pointers to its entries stay
// valid. When adding a format, set its most to the highest grade its check can return: a lower
// value could make documentFormatOf() skip the check that would have won.
const QList<DocumentFormat> &documentFormats()
{
    static const QList<DocumentFormat> formats{
        // A Markdown file is read as the text it is.
        {u"TXT"_qs, {u"txt"_qs, u"text"_qs, u"md"_qs}, {u"text/plain"_qs, u"text/markdown"_qs}, true, false,
         plainText, Evidence::Fallback, makePlainTextReader},
        {u"PDF"_qs, {u"pdf"_qs}, {u"application/pdf"_qs}, false, true, pdf, Evidence::Signature, makePdfReader},
        {u"DOCX"_qs, {u"docx"_qs, u"docm"_qs},
         {u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_qs,
          u"application/vnd.ms-word.document.macroEnabled.12"_qs},
         false, true, docx, Evidence::Part, makeDocxReader},
        {u"ODT"_qs, {u"odt"_qs, u"ott"_qs},
         {u"application/vnd.oasis.opendocument.text"_qs, u"application/vnd.oasis.opendocument.text-template"_qs},
         false, true, odt, Evidence::OwnType, makeOdtReader},
        {u"EPUB"_qs, {u"epub"_qs}, {u"application/epub+zip"_qs}, false, true, epub, Evidence::OwnType, makeEpubReader},
        {u"FB2"_qs, {u"fb2"_qs, u"fb2.zip"_qs},
         {u"application/x-fictionbook+xml"_qs, u"application/x-zip-compressed-fb2"_qs}, false, false, fb2, Evidence::Part,
         makeFb2Reader},
        {u"HTML"_qs, {u"html"_qs, u"htm"_qs, u"xhtml"_qs}, {u"text/html"_qs, u"application/xhtml+xml"_qs}, false,
         false, html, Evidence::ContentType, makeHtmlReader},
        {u"RTF"_qs, {u"rtf"_qs}, {u"application/rtf"_qs, u"text/rtf"_qs}, false, true, rtf, Evidence::Signature, makeRtfReader},
    };
    return formats;
}

const DocumentFormat *documentFormatOf(FileProbe &file, Evidence *evidence)
{
    // The formats that could be surest are asked first, and none that
    // could not outdo the surest so far: a PDF is not opened to be told
    // from an EPUB, nor a file's type looked up for a PDF.
    const QList<DocumentFormat> &formats = documentFormats();
    // Indices are sorted rather than the formats, because the place in the list is still needed to
    // settle ties.
    QList<qsizetype> order;
    for (qsizetype i = 0; i < formats.size(); ++i)
        order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&formats](qsizetype a, qsizetype b) { return formats.at(a).most > formats.at(b).most; });
    const DocumentFormat *best = nullptr;
    qsizetype bestIndex = formats.size();
    Evidence strongest = Evidence::None;
    for (const qsizetype i : order) {
        const DocumentFormat &format = formats.at(i);
        // For an ordinary PDF, ODT, EPUB, DOCX and FB2 are asked first and find nothing, then PDF
        // answers Signature. RTF could only equal that from a later place, and HTML and TXT could
        // not reach it, so all three are skipped.
        if (format.most < strongest || (format.most == strongest && i > bestIndex))
            continue;
        const Evidence e = format.takes(file);
        // Formats are not asked in list order, so an equal grade from an earlier entry must still
        // replace the current best. None never counts as a tie, which leaves best null when no
        // format accepts the file.
        if (e > strongest || (e == strongest && e != Evidence::None && i < bestIndex)) {
            strongest = e;
            best = &format;
            bestIndex = i;
        }
    }
    if (evidence)
        *evidence = strongest;
    return best;
}

QString extractedFormatNames()
{
    QStringList names;
    for (const DocumentFormat &format : documentFormats())
        if (!format.plainText)
            names.append(format.name);
    return names.join(u", "_qs);
}

QStringList documentMimeTypes()
{
    QStringList types;
    // Duplicates are dropped at their later occurrence, so the first mention fixes the order.
    for (const DocumentFormat &format : documentFormats())
        for (const QString &type : format.mimeTypes)
            if (!types.contains(type))
                types.append(type);
    return types;
}
