#pragma once
// The document formats the program reads, in one list: each says its name,
// its file name suffixes and MIME types, how sure it is that a file is its
// own, and makes its reader. Every list of formats the program shows (the
// window, the command line's help, the desktop entry) is made from it.

#include "text/DocumentReader.h"

#include <QByteArray>
#include <QMimeType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ZipReader;

// How a format knows a file for its own, from the weakest to the strongest.
enum class Evidence {
    None,
    Fallback,    // nothing speaks against it
    Name,        // the file's name
    ContentType, // its content or name says what type it is
    Signature,   // its first bytes, proved by opening it
    Part,        // an archive holding the format's own parts
    OwnType,     // an archive that names its type in it
};

// What the formats look at in a file, each part read once when first asked.
class FileProbe
{
public:
    FileProbe(QString path, QByteArray head);
    ~FileProbe();

    const QString &path() const { return m_path; }
    // The file's first 4 KB.
    const QByteArray &head() const { return m_head; }
    bool nameEndsWith(const QStringList &suffixes) const;
    // Null when the file is no ZIP archive.
    ZipReader *zip();
    // What the archive's "mimetype" member says, trimmed.
    const QByteArray &zipType();
    const QMimeType &typeByContent();
    const QMimeType &typeByName();

private:
    QString m_path;
    QByteArray m_head;
    std::unique_ptr<ZipReader> m_zip;
    bool m_zipTried = false;
    std::optional<QByteArray> m_zipType;
    std::optional<QMimeType> m_byContent;
    std::optional<QMimeType> m_byName;
};

struct DocumentFormat
{
    QString name;          // as the lists show it: "PDF"
    QStringList suffixes;  // without the dot, as files are named
    QStringList mimeTypes; // the desktop's types of such files
    // Opened as a book file by "Открыть"; the others are extracted.
    bool plainText = false;
    // A file named so without the format's signature is damaged, not text.
    bool signedContent = false;
    Evidence (*takes)(FileProbe &file) = nullptr;
    Evidence most = Evidence::None; // the strongest takes() can give
    std::unique_ptr<DocumentReader> (*reader)(const QString &path) = nullptr;
};

// Every format; on equal evidence the one listed first reads the file.
const QList<DocumentFormat> &documentFormats();
// The format that is surest the file is its own, null when none takes it;
// *evidence (if given) how sure it is.
const DocumentFormat *documentFormatOf(FileProbe &file, Evidence *evidence = nullptr);
// The extracted formats' names as lists show them: "PDF, DOCX, …".
QString extractedFormatNames();
// Every MIME type of every format, each once, in the list's order.
QStringList documentMimeTypes();
