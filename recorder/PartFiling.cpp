/*
 * Moves a finished file to its final name without replacing what is there, and widens part numbers
 * once their count is known. placePart() makes a hard link and then removes the old name; if
 * linking fails for a reason other than a taken name, copyPart() copies the bytes into a file it
 * creates exclusively. widenPartNumbers() renames through placePart() too, so a part whose wider
 * name is taken stays as it was.
 */
#include "recorder/PartFiling.h"

#include "recorder/PartNaming.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace recorder {

namespace {

Filing failWith(int error, QString *reason)
{
    // Qt's text for the error, in the program's language where Qt has one.
    *reason = qt_error_string(error);
    return Filing::Failed;
}

Filing copyPart(const QByteArray &source, const QByteArray &target, QString *reason)
{
    const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failWith(errno, reason);
    // O_EXCL with O_NOFOLLOW: an existing name or link of any kind is taken.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        // Saved before close(), which may change errno.
        const int error = errno;
        ::close(in);
        return error == EEXIST ? Filing::Taken : failWith(error, reason);
    }
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // write() may take less than it was given: of 65536 bytes read, 40000 written leave 25536
        // for the next round.
        for (ssize_t at = 0; at < got && !error;) {
            const ssize_t put = ::write(out, buffer + at, size_t(got - at));
            if (put < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno and would repeat for ever, so it is treated as a
            // full disk.
            if (put <= 0)
                error = put < 0 ? errno : ENOSPC;
            else
                at += put;
        }
        if (error)
            break;
    }
    ::close(in);
    // Some filesystems tell of a full disk only on close.
    if (::close(out) != 0 && !error)
        error = errno;
    // The target was created by this call, so removing it touches no one else's file. The source
    // is unlinked only after a good close, so a failed copy loses nothing.
    if (error) {
        ::unlink(target.constData());
        return failWith(error, reason);
    }
    ::unlink(source.constData());
    return Filing::Filed;
}

} // namespace

Filing placePart(const QString &source, const QString &target, QString *reason)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // A hard link never replaces and never follows a link at target.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Filing::Filed;
    }
    // Must follow link() directly, as another call could change errno.
    if (errno == EEXIST)
        return Filing::Taken;
    // Another filesystem, or one without hard links: copy.
    return copyPart(from, to, reason);
}

QStringList widenPartNumbers(const QString &target, const QStringList &parts, QStringList *problems)
{
    // 9999 parts give width 4 and return unchanged; 10000 give width 5.
    const int width = int(QString::number(parts.size()).size());
    if (width <= partNumberText(1).size())
        return parts;
    const QString folder = splitTarget(target).folder;
    QStringList renamed = parts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const int number = int(i + 1);
        // The list has to begin with part 1 and be in order, because the number comes from the
        // index. A name that does not start with that number is left alone.
        const QString prefix = folder + partNumberText(number);
        if (!parts[i].startsWith(prefix))
            continue;
        // With width 5, part 12 goes from "0012Tale.mp3" to "00012Tale.mp3".
        const QString wide = folder + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'))
            + parts[i].mid(prefix.size());
        // Part 10000 already has five digits; linking it to itself would come back as Taken.
        if (wide == parts[i])
            continue;
        QString error;
        switch (placePart(parts[i], wide, &error)) {
        case Filing::Filed:
            renamed[i] = wide;
            break;
        case Filing::Taken:
            // placePart() gives no reason with Taken, so the message gets its own.
            error = QStringLiteral("это имя занято");
            [[fallthrough]];
        case Filing::Failed:
            problems->append(QStringLiteral("Часть %1 осталась под именем %2: не удалось переименовать её в %3 (%4).")
                                 .arg(QString::number(number), QDir::toNativeSeparators(parts[i]),
                                      QDir::toNativeSeparators(wide), error));
            break;
        }
    }
    return renamed;
}

} // namespace recorder
