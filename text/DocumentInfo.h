#pragma once
// What a document tells of itself besides its text: the recorder puts it
// into the tags of the audiobook's parts.

#include <QByteArray>
#include <QString>

struct DocumentInfo
{
    QString title;
    QString author;
    QString year;
    QByteArray cover;
    QString coverMimeType;
};
