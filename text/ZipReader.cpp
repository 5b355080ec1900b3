/*
 * Opens a ZIP archive through libzip and unpacks its members into byte arrays under two limits,
 * one for a single member and one for the sum over the reader's lifetime. Until open() succeeds,
 * lookups find nothing and reads report Missing. Both public read calls end in the private read(),
 * which locates the member, rules out encryption, unpacks block by block and adds to m_totalRead,
 * so what one read unpacks leaves less for the next.
 */
#include "text/ZipReader.h"

#include <QFile>

#include <zip.h>

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipReader::open(const QString &path)
{
    int error = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    return m_zip != nullptr;
}

bool ZipReader::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipReader::names() const
{
    QStringList result;
    if (!m_zip)
        return result;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char *name = zip_get_name(m_zip, zip_uint64_t(i), 0))
            result.append(QString::fromUtf8(name));
    return result;
}

ZipReader::Status ZipReader::read(const QString &name, QByteArray *out)
{
    return read(name, out, m_maxEntryBytes);
}

ZipReader::Status ZipReader::readDetails(const QString &name, QByteArray *out)
{
    return read(name, out, qMin(m_maxEntryBytes, kMaxDetailsBytes));
}

ZipReader::Status ZipReader::read(const QString &name, QByteArray *out, qint64 maxEntryBytes)
{
    out->clear();
    if (!m_zip)
        return Status::Missing;
    const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), 0);
    if (index < 0)
        return Status::Missing;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) == 0
        && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return Status::Encrypted;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(m_zip));
        return code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD ? Status::Encrypted
                                                                     : Status::Corrupt;
    }
    // The rest of the total can be the tighter limit: with 128 MiB per member and 200 of 256 MiB
    // already used, 56 MiB remain.
    const qint64 limit = qMin(maxEntryBytes, m_maxTotalBytes - m_totalRead);
    // The declared size is only a hint: it comes from the untrusted file.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > 0)
        out->reserve(qsizetype(qMin<zip_uint64_t>(st.size, zip_uint64_t(qMax<qint64>(limit, 0)))));
    constexpr qsizetype kBlock = 64 * 1024;
    Status status = Status::Ok;
    for (;;) {
        const qsizetype old = out->size();
        if (old >= limit) {
            // One byte more tells a member that ends exactly at the limit, which is Ok, from one
            // that goes on.
            char probe;
            if (zip_fread(file, &probe, 1) != 0)
                status = Status::TooLarge;
            break;
        }
        const qsizetype want = qMin<qsizetype>(kBlock, limit - old);
        out->resize(old + want);
        const zip_int64_t got = zip_fread(file, out->data() + old, zip_uint64_t(want));
        if (got < 0) {
            out->resize(old);
            status = Status::Corrupt;
            break;
        }
        // A read may bring fewer bytes than asked for, so the unused tail is cut off before the
        // next round takes size() as its offset.
        out->resize(old + got);
        if (got == 0)
            break;
    }
    zip_fclose(file);
    // Counted before the clear below, so bytes unpacked for a member that then failed use up the
    // total too.
    m_totalRead += out->size();
    if (status != Status::Ok)
        out->clear();
    return status;
}
