#pragma once
// Whole files for tests to set up and inspect, without the program's own
// readers and writers in between.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testfiles {

// Empty when the file cannot be read.
inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// n short Russian sentences, numbered, each ended by a full stop.
inline QString sentences(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("Жила-была курица Ряба номер %1. ").arg(i + 1);
    return text;
}

} // namespace testfiles
