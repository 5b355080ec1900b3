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

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False when the file is no readable ZIP archive.
    bool open(const QString &path);
    bool isOpen() const { return m_zip != nullptr; }

    bool contains(const QString &name) const;
    QStringList names() const;
    Status read(const QString &name, QByteArray *out);

private:
    zip *m_zip = nullptr;
    qint64 m_totalRead = 0;
};
