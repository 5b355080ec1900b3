/*
 * Moves whole files between disk and memory and turns each failure into an AppError with a message
 * for the user. Reading goes through openRegular, which vets the opened descriptor before a QFile
 * takes it over; read then checks the size before loading anything. Writing goes to a QSaveFile
 * and replaces the target only at commit. Both directions share the small helpers that word the
 * messages.
 */
#include "text/FileBytes.h"

#include "base/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filebytes {
namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void cannotOpen(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(shown(path), reason));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

std::unique_ptr<QFile> openRegular(const QString &path, bool missingIsNull)
{
    // Without O_NONBLOCK, opening a FIFO waits until someone writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        if (missingIsNull && error == ENOENT)
            return nullptr;
        cannotOpen(path, systemReason(error));
    }
    struct stat st {};
    // The check is on the open descriptor, not the path, so it holds for the very file that will
    // be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        cannotOpen(path, QStringLiteral("это не обычный файл (устройство, канал или папка)"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        cannotOpen(path, file->errorString());
    }
    return file;
}

QByteArray read(const QString &path)
{
    const std::unique_ptr<QFile> file = openRegular(path);
    if (file->size() > kMaxFileBytes)
        cannotOpen(path, QStringLiteral("файл больше 512 МБ, так много текста не прочесть"));
    QByteArray bytes = file->readAll();
    // readAll gives no sign of failure in its result; only error() tells a broken read from a
    // short or empty file.
    if (file->error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Не удаётся прочитать файл \"%1\": %2")
                           .arg(shown(path), file->errorString()));
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    // A full disk shows as a short write first; the next write gives the
    // system's reason, which the short one leaves unset.
    qint64 done = 0;
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    // If 6 of 10 bytes are taken, the next pass offers the last 4. Empty input skips the loop and
    // commits an empty file.
    while (written && done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            written = false;
        else
            done += n;
    }
    const int error = errno;
    if (written)
        written = file.commit();
    if (!written) {
        QString reason = file.errorString();
        if ((file.error() == QFileDevice::NoError || reason == u"Unknown error") && error != 0)
            reason = systemReason(error);
        // A missing folder takes precedence over either reason found above.
        if (const QString missing = missingFolderReason(path); !missing.isEmpty())
            reason = missing;
        throw AppError(QStringLiteral("Не удаётся записать файл \"%1\": %2").arg(shown(path), reason));
    }
}

QString missingFolderReason(const QString &path)
{
    // The absolute path lets a bare file name be checked against the current directory.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isDir())
        return {};
    return QStringLiteral("папка \"%1\" не существует").arg(shown(folder));
}

} // namespace filebytes
