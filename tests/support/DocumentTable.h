#pragma once
// Table tests over small documents: each row a file name, its bytes and the
// paragraphs expected from it.

#include "support/Documents.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace documents {

class DocumentTable : public QObject
{
protected:
    static void columns()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
    }

    // The current row's document, written under a name of its own.
    QString rowFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QString::number(++m_serial) + name);
        return !bytes.isEmpty() && writeFile(path, bytes) ? path : QString();
    }

private:
    QTemporaryDir m_dir;
    int m_serial = 0;
};

} // namespace documents
