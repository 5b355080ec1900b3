#pragma once
// An EPUB's own table of contents: the nav document of EPUB 3 or the NCX of
// EPUB 2, each entry with the archive member and the fragment id it points to.

#include <QByteArray>
#include <QList>
#include <QString>

class ZipReader;

struct EpubTocEntry
{
    QString title;
    int level = 1;
    QString member;   // as the archive names it
    QString fragment; // empty: the member's beginning
};

// The entries in the table's order, or none when the book has no table that
// can be read.
QList<EpubTocEntry> epubContents(ZipReader &zip, const QByteArray &opf, const QString &opfPath);
