#include "base/KeptFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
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

namespace {

// A lock on a file of its own beside the kept one, held while it lives. A
// lock that cannot be had soon (a program that holds it for ever, a lock
// file that is no regular file) is done without rather than waited for:
// the update is then as it was without one.
class UpdateLock
{
public:
    explicit UpdateLock(const QString &path)
    {
        const QFileInfo kept(path);
        QDir().mkpath(kept.absolutePath());
        const QByteArray name = QFile::encodeName(
            QDir(kept.absolutePath()).filePath(QStringLiteral(".%1.lock").arg(kept.fileName())));
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        struct stat st {};
        if (m_fd >= 0 && (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_fd < 0)
            return;
        // Another window holds it for the few milliseconds of its save.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                break;
            ::usleep(10000);
        }
        ::close(m_fd);
        m_fd = -1;
    }
    ~UpdateLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // ends the lock
    }
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

bool update(const QString &path, qint64 maxBytes,
            const std::function<QByteArray(const std::optional<QByteArray> &)> &change, QString *error)
{
    const UpdateLock lock(path);
    return replace(path, change(read(path, maxBytes)), error);
}

} // namespace keptfile
