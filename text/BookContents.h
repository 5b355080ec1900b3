#pragma once
// The table of contents of the book in the text view, kept true while the
// text changes: an entry whose first character is removed (a cleared text,
// a heading deleted) leaves the table, the entries after an edit move with
// their text. Positions are the book's, a line break counting two.

#include "text/DocumentInfo.h"

#include <QList>
#include <QObject>

class BookText;
class QTextDocument;

class BookContents : public QObject
{
    Q_OBJECT

public:
    BookContents(QTextDocument *document, const BookText *book, QObject *parent = nullptr);

    // A new table for the text now in the view.
    void reset(const QList<ContentsEntry> &entries);
    const QList<ContentsEntry> &entries() const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The entry the position lies in (the last one at or before it), or -1
    // before the first.
    qsizetype indexAt(qsizetype position) const;
    // The next entry after the position, or -1.
    qsizetype nextAfter(qsizetype position) const;
    // The entry before the one the position lies in, or the start of that
    // one when the position is past it: as a player's "previous" does.
    qsizetype previousBefore(qsizetype position) const;

signals:
    // The text moved or removed entries; entries() has the new table.
    void changed();

private:
    void onContentsChange(int from, int removed, int added);

    struct Entry
    {
        ContentsEntry entry;
        qsizetype viewPosition; // in the view's own count, a line break as one
    };
    const BookText *m_book;
    QList<Entry> m_entries;
    mutable QList<ContentsEntry> m_table;
    mutable bool m_stale = false;
};
