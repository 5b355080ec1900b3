#include "text/BookFile.h"

#include "app/AppError.h"
#include "text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace bookfile {

QString load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Не удаётся прочитать файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return textcodec::decodeBook(bytes);
}

void save(const QString &path, QStringView text)
{
    const QByteArray bytes = textcodec::encodeBook(text);
    // Written beside the target and renamed over it, so a failed write never
    // leaves a half-written book behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не удаётся записать файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace bookfile
