#include "base/KeptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keptfile {

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    // O_NONBLOCK: opening a FIFO waits for a writer otherwise.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maxBytes) {
        ::close(fd);
        return std::nullopt;
    }
    // The file may grow while it is read: no more than the limit is taken.
    QByteArray bytes(qsizetype(maxBytes + 1), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes)
        return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

bool replace(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [error](int code) {
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(EACCES);
    QByteArray temporary = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".%1-XXXXXX").arg(QFileInfo(path).fileName())));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    int code = 0;
    for (qsizetype at = 0; at < bytes.size() && !code;) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            code = n < 0 ? errno : ENOSPC;
        else
            at += n;
    }
    if (!code && ::fchmod(fd, 0600) != 0)
        code = errno;
    if (!code && ::fsync(fd) != 0)
        code = errno;
    if (::close(fd) != 0 && !code)
        code = errno;
    // rename() replaces a link at path with the file; it never follows it.
    if (!code && std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        code = errno;
    if (code) {
        ::unlink(temporary.constData());
        return fail(code);
    }
    return true;
}

} // namespace keptfile
