#pragma once
// What a document says about itself: the book's title, author, year and
// cover, for naming and tagging what is recorded from it.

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

// Documents are untrusted: a cover larger than this is not kept, and texts
// longer than kMaxInfoChars are cut.
constexpr qsizetype kMaxCoverBytes = qsizetype(10) << 20;
constexpr qsizetype kMaxInfoChars = 1024;

// The details with their texts tidied (white space, length), a cover without
// a known type given one by its content, and the file's name without its
// extension as the title where the document names none.
DocumentInfo completedInfo(DocumentInfo info, const QString &path);

// The details of the document at path, read by its filter; a file without a
// filter, or a plain text file, has only its name as the title.
DocumentInfo documentInfoForFile(const QString &path);
