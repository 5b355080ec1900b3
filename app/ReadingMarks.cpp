#include "app/ReadingMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// The visual line of a view position, as the view's scroll bar counts them.
int lineOf(QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    if (!block.isValid())
        return 0;
    // Lays the block out when it is not yet.
    document->documentLayout()->blockBoundingRect(block);
    int line = 0;
    if (const QTextLayout *layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine at = layout->lineForTextPosition(position - block.position());
        if (at.isValid())
            line = at.lineNumber();
    }
    return block.firstLineNumber() + line;
}

} // namespace

void ReadingMarks::mark(qsizetype from, qsizetype to)
{
    if (!m_read.isEmpty() && m_read.last().selectionEnd() == int(from)) {
        m_read.last().setPosition(int(to), QTextCursor::KeepAnchor);
    } else {
        QTextCursor read(m_view->document());
        read.setPosition(int(from));
        read.setPosition(int(to), QTextCursor::KeepAnchor);
        m_read.append(read);
    }
    m_current = QTextCursor(m_view->document());
    m_current.setPosition(int(from));
    m_current.setPosition(int(to), QTextCursor::KeepAnchor);
    m_changed = true;
}

void ReadingMarks::show(bool follow)
{
    if (!m_changed)
        return;
    m_changed = false;
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(m_read.size() + 1);
    for (const QTextCursor &read : std::as_const(m_read))
        marks.append({read, underline});
    if (!m_current.isNull()) {
        // The theme's own selection colours, taken anew each time, so
        // that a dark or high-contrast desktop shows it as it shows text
        // selected.
        const QPalette &palette = m_view->palette();
        QTextCharFormat current = underline;
        current.setBackground(palette.brush(QPalette::Active, QPalette::Highlight));
        current.setForeground(palette.brush(QPalette::Active, QPalette::HighlightedText));
        marks.append({m_current, current});
        if (follow)
            scrollTo(m_current);
    }
    m_view->setExtraSelections(marks);
}

void ReadingMarks::clear()
{
    m_read.clear();
    m_current = QTextCursor();
    m_changed = false;
    m_view->setExtraSelections({});
}

void ReadingMarks::keepInView(qsizetype position)
{
    QTextCursor at(m_view->document());
    at.setPosition(int(qBound(qsizetype(0), position, qsizetype(m_view->document()->characterCount() - 1))));
    scrollTo(at);
}

void ReadingMarks::scrollTo(const QTextCursor &range)
{
    QTextDocument *document = m_view->document();
    QScrollBar *bar = m_view->verticalScrollBar();
    const int first = lineOf(document, range.selectionStart());
    const int last = lineOf(document, range.selectionEnd());
    const int top = bar->value();
    const int shown = qMax(1, bar->pageStep());
    if (first >= top && last < top + shown)
        return;
    // The sentence comes to the top with the line before it, which it
    // continues, so that the view turns a page at a time rather than a
    // line at every sentence.
    bar->setValue(qMax(0, first - 1));
}
