/*
 * Turns a path into book text: the path is checked first, then read directly when it is plain text
 * or collected line by line from an extraction otherwise. Failures end in an AppError naming the
 * file, except that a requested stop gives an empty string.
 */
#include "text/BookSource.h"

#include "base/AppError.h"
#include "text/BookFile.h"
#include "text/ExtractDocumentText.h"
#include "text/TextCodec.h"
#include "text/TextHeadings.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace booksource {

QString unreadableReason(const QString &path, bool russian)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return QString::fromLocal8Bit(std::strerror(EISDIR));
    // This must come before the open: opening a FIFO for reading would block until a writer
    // appears.
    if (!S_ISREG(st.st_mode))
        return russian ? QStringLiteral("это не обычный файл, а устройство или канал")
                                 : QStringLiteral("not a regular file but a device or a FIFO");
    // The trial open lets the system judge permissions; the descriptor serves no other purpose and
    // is closed at once.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return {};
}

QString loadBookText(const QString &path, DocumentInfo *info, bool russian, QString *incomplete,
                     const std::function<void()> &processEvents, const std::function<bool()> &stopRequested)
{
    const QString why = unreadableReason(path, russian);
    if (!why.isEmpty())
        throw AppError((russian ? QStringLiteral("Не удалось открыть файл %1 (%2)") : QStringLiteral("Cannot open the file %1 (%2)"))
                           .arg(QDir::toNativeSeparators(path), why));
    if (bookfile::isPlainText(path)) {
        *info = {};
        QString text = bookfile::load(path);
        info->contents = textheadings::find(text);
        return text;
    }
    QString text;
    extraction::Sink sink;
    // The separator goes before a line, and only once there is text, so no break trails the last
    // line and empty lines at the start vanish: "", "a", "b" become "a\nb".
    sink.append = [&text](QStringView line) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += textcodec::normalizeLineBreaks(line.toString());
    };
    sink.processEvents = processEvents;
    // A stop ends the extraction at once, even within a page that takes long.
    sink.stopRequested = stopRequested;
    const extraction::Result result = extraction::ExtractDocumentText(path, sink);
    *info = result.info;
    // Checked before the test for empty text, or a stop that came before the first line would be
    // reported as a document without text.
    if (stopRequested && stopRequested())
        return {};
    if (text.trimmed().isEmpty()) {
        const QString why = extraction::outcomeMessage(path, result);
        throw AppError(!why.isEmpty() ? why
                                      : QStringLiteral("В файле %1 не найден текст: этот вид документов не читается.")
                                            .arg(QDir::toNativeSeparators(path)));
    }
    // Text was found, so a message here describes a partial read and is handed back rather than
    // thrown.
    if (incomplete)
        *incomplete = extraction::outcomeMessage(path, result);
    return text;
}

} // namespace booksource
