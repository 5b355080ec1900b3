#include "text/FileBytes.h"

#include "base/AppError.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace filebytes {

QByteArray read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("Не удаётся прочитать файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

void write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Не удаётся записать файл \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace filebytes
