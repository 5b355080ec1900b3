#pragma once
// The shared test corpus of real books and documents, when it is there.
// Tests that use it call QSKIP through corpusFile() when it is absent.

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTest>

namespace corpus {

inline QString root()
{
    const QByteArray env = qgetenv("VILMERU_CORPUS");
    return env.isEmpty() ? QStringLiteral(VILMERU_CORPUS_DEFAULT) : QString::fromLocal8Bit(env);
}

// Empty when the file is missing; callers skip.
inline QString path(const QString &relative)
{
    const QString p = QDir(root()).filePath(relative);
    return QFileInfo::exists(p) ? p : QString();
}

} // namespace corpus

#define CORPUS_FILE_OR_SKIP(var, relative)                                          \
    const QString var = corpus::path(QStringLiteral(relative));                     \
    if (var.isEmpty())                                                              \
        QSKIP("shared corpus file " relative " is not available")
