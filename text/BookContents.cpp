#include "text/BookContents.h"

#include "text/BookText.h"

#include <QTextDocument>

BookContents::BookContents(QTextDocument *document, const BookText *book, QObject *parent)
    : QObject(parent), m_book(book)
{
    connect(document, &QTextDocument::contentsChange, this, &BookContents::onContentsChange);
}

void BookContents::reset(const QList<ContentsEntry> &entries)
{
    m_entries.clear();
    for (const ContentsEntry &e : entries)
        if (e.position >= 0 && e.position <= m_book->length())
            m_entries.append({e, m_book->toDocument(e.position)});
    m_table = entries;
    m_stale = true;
    emit changed();
}

const QList<ContentsEntry> &BookContents::entries() const
{
    // Positions are counted anew only when asked: the book's count of line
    // breaks is refreshed once for many keystrokes.
    if (m_stale) {
        m_table.clear();
        for (const Entry &e : m_entries) {
            ContentsEntry entry = e.entry;
            entry.position = m_book->fromDocument(e.viewPosition);
            m_table.append(entry);
        }
        m_stale = false;
    }
    return m_table;
}

qsizetype BookContents::indexAt(qsizetype position) const
{
    const QList<ContentsEntry> &table = entries();
    qsizetype found = -1;
    for (qsizetype i = 0; i < table.size() && table[i].position <= position; ++i)
        found = i;
    return found;
}

qsizetype BookContents::nextAfter(qsizetype position) const
{
    const QList<ContentsEntry> &table = entries();
    for (qsizetype i = 0; i < table.size(); ++i)
        if (table[i].position > position)
            return i;
    return -1;
}

qsizetype BookContents::previousBefore(qsizetype position) const
{
    const qsizetype at = indexAt(position);
    if (at < 0)
        return -1;
    // Still at the chapter's very start: the one before it.
    return entries()[at].position < position ? at : at - 1;
}

void BookContents::onContentsChange(int from, int removed, int added)
{
    // A change of format only (the underline of a sentence read) reports
    // as many characters removed as added.
    if (removed == added || m_entries.isEmpty())
        return;
    QList<Entry> kept;
    for (Entry e : std::as_const(m_entries)) {
        if (e.viewPosition >= from + removed)
            e.viewPosition += added - removed;
        else if (e.viewPosition >= from)
            continue;
        kept.append(e);
    }
    m_entries = std::move(kept);
    m_stale = true;
    emit changed();
}
