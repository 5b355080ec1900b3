#pragma once
// What a document says about itself: the book's title, author, year and
// cover, for naming and tagging what is recorded from it, and its table of
// contents.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A title of the book's table of contents and where its text begins, in
// characters of the book with each line break counted as two (CR LF).
struct ContentsEntry
{
    QString title;
    int level = 1;
    qint64 position = 0;
};

struct DocumentInfo
{
    QString title;
    QString author;
    QString year;
    QByteArray cover;
    QString coverMimeType;
    QList<ContentsEntry> contents;
};

// Documents are untrusted: a cover larger than this is not kept, and texts
// longer than kMaxInfoChars are cut.
constexpr qsizetype kMaxCoverBytes = qsizetype(10) << 20;
constexpr qsizetype kMaxInfoChars = 1024;

// text when it has at most max characters; otherwise its longest start of
// whole words within max ("Лев Николаевич Толстой", 18 -> "Лев Николаевич"),
// or, for a single word longer than max, its first max characters (never
// half a surrogate pair).
QString cutAtWord(const QString &text, qsizetype max);

// The details with their texts tidied (white space, length), a cover without
// a known type given one by its content, and the file's name without its
// extension as the title where the document names none.
DocumentInfo completedInfo(DocumentInfo info, const QString &path);

// The first run of four or more digits cut to four ("D:20030101..." and
// "около 1833 г." alike), or empty.
QString yearOf(QStringView date);

// The names, empty ones and repeats left out, joined by commas.
QString joinedNames(const QStringList &names);
