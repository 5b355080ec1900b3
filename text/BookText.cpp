/*
 * Converts between positions in a QTextDocument, where a line break is one character, and
 * positions where it is two. A cached copy of the text and a sorted list of its break positions
 * serve the queries. Document changes only mark the cache stale; the next query that needs it
 * rebuilds both together, so each such query calls refresh() before touching them.
 */
#include "text/BookText.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

BookText::BookText(QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &BookText::onContentsChange);
}

qsizetype BookText::crlfLength(QStringView plain)
{
    return plain.size() + plain.count(QLatin1Char('\n'));
}

void BookText::onContentsChange(int from, int removed, int added)
{
    // Already stale, so the copy no longer matches the document's positions and comparing against
    // it would prove nothing.
    if (m_dirty)
        return;
    // Underlining a sentence reports a change of the same length; only a real
    // change of the characters makes the copy stale.
    if (removed == added && from >= 0 && from + added <= m_text.size()) {
        QTextCursor cursor(m_document);
        cursor.setPosition(from);
        cursor.setPosition(from + added, QTextCursor::KeepAnchor);
        QString now = cursor.selectedText();
        // selectedText() gives paragraph breaks as U+2029 while the copy holds '\n', so they are
        // unified before the comparison.
        for (QChar &c : now)
            if (isBreak(c))
                c = QLatin1Char('\n');
        if (QStringView(m_text).mid(from, added) == now)
            return;
    }
    m_dirty = true;
}

void BookText::refresh() const
{
    if (!m_dirty)
        return;
    // The raw text has one character per document position, so indices into m_text are also cursor
    // positions; breaks are replaced in place to keep that so.
    m_text = m_document->toRawText();
    m_breaks.clear();
    QChar *data = m_text.data();
    const qsizetype n = m_text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isBreak(data[i])) {
            data[i] = QLatin1Char('\n');
            m_breaks.append(i);
        }
    }
    m_dirty = false;
}

// The reference is to the cache itself: after a document change, the next query rewrites what the
// caller holds.
const QString &BookText::plain() const
{
    refresh();
    return m_text;
}

qsizetype BookText::length() const
{
    refresh();
    return m_text.size() + m_breaks.size();
}

qsizetype BookText::breakAtOrBefore(qsizetype position) const
{
    // Break k starts at CR LF position m_breaks[k] + k, which grows with k.
    qsizetype lo = 0, hi = m_breaks.size();
    // Binary search for the first break beyond position; the one before it is the answer. For
    // "ab\ncd\n" m_breaks is {2, 5}, so the breaks start at 2 and 6, and position 5 gives 0.
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (m_breaks[mid] + mid <= position)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

QChar BookText::at(qsizetype position) const
{
    refresh();
    const qsizetype k = breakAtOrBefore(position);
    if (k >= 0) {
        const qsizetype cr = m_breaks[k] + k;
        if (position == cr)
            return QLatin1Char('\r');
        if (position == cr + 1)
            return QLatin1Char('\n');
    }
    // k + 1 breaks lie before position, each counted once too often: with "ab\ncd\n", position 5
    // becomes 4, the 'd'.
    return m_text.at(position - (k + 1));
}

qsizetype BookText::toDocument(qsizetype position) const
{
    refresh();
    const qsizetype k = breakAtOrBefore(position);
    // Both halves of CR LF are the view's one line break character.
    if (k >= 0 && position <= m_breaks[k] + k + 1)
        return m_breaks[k];
    return position - (k + 1);
}

QString BookText::mid(qsizetype start, qsizetype count) const
{
    refresh();
    if (count <= 0)
        return {};
    QString out;
    out.reserve(count);
    const qsizetype end = start + count;
    for (qsizetype p = start; p < end;) {
        const qsizetype k = breakAtOrBefore(p);
        // With no break before p, -2 keeps both cr and cr + 1 negative, so neither matches a
        // position from 0 up.
        const qsizetype cr = k >= 0 ? m_breaks[k] + k : -2;
        if (p == cr || p == cr + 1) {
            out += at(p);
            ++p;
            continue;
        }
        // A run of ordinary characters up to the next break or the end.
        const qsizetype next = k + 1 < m_breaks.size() ? m_breaks[k + 1] + k + 1 : end;
        // A range running past the end of the text is cut by the view's mid(), so the result is
        // just shorter.
        const qsizetype stop = std::min(next, end);
        out += QStringView(m_text).mid(p - (k + 1), stop - p);
        p = stop;
    }
    return out;
}
