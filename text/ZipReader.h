#pragma once
// Read-only access to the members of a ZIP-based document. Documents are
// untrusted: what is read from one member and from the whole archive is
// capped, so a small file that expands to gigabytes cannot fill memory.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct zip;

class ZipReader
{
public:
    enum class Status { Ok, Missing, Encrypted, TooLarge, Corrupt };

    static constexpr qint64 kMaxEntryBytes = qint64(128) << 20;
    static constexpr qint64 kMaxTotalBytes = qint64(256) << 20;
    // A package's own details (manifests, relationships, metadata) are
    // small in any real document; one of many megabytes only costs time.
    static constexpr qint64 kMaxDetailsBytes = qint64(8) << 20;

    explicit ZipReader(qint64 maxEntryBytes = kMaxEntryBytes, qint64 maxTotalBytes = kMaxTotalBytes)
        : m_maxEntryBytes(maxEntryBytes), m_maxTotalBytes(maxTotalBytes) {}
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False when the file is no readable ZIP archive.
    bool open(const QString &path);
    bool isOpen() const { return m_zip != nullptr; }

    bool contains(const QString &name) const;
    QStringList names() const;
    // The member's bytes; TooLarge (and nothing) when it expands past the
    // limit for one member or for all members read so far.
    Status read(const QString &name, QByteArray *out);
    // The same, for a part of the package's details: TooLarge past
    // kMaxDetailsBytes.
    Status readDetails(const QString &name, QByteArray *out);

private:
    Status read(const QString &name, QByteArray *out, qint64 maxEntryBytes);

    qint64 m_maxEntryBytes;
    qint64 m_maxTotalBytes;
    zip *m_zip = nullptr;
    qint64 m_totalRead = 0;
};
