#pragma once
// What a reading shows in the book view: every sentence read underlined,
// the one being heard highlighted as well, and the view following it.
//
// The marks are the view's extra selections, never its selection, caret or
// character formats: a screen reader speaks every selection change, and
// hears every format change as the text removed and inserted again, so it
// would read the book a second time over the voice.

#include <QList>
#include <QTextCursor>

class QPlainTextEdit;

class ReadingMarks
{
public:
    explicit ReadingMarks(QPlainTextEdit *view) : m_view(view) {}

    // A sentence read, in view positions; it becomes the one highlighted.
    // Nothing changes on the screen until show().
    void mark(qsizetype from, qsizetype to);
    // Puts what was marked since on the screen; with follow, the view
    // scrolls to the sentence highlighted when it is not in sight.
    void show(bool follow = true);
    // No marks left.
    void clear();
    // Brings the line of a view position into sight, as a reading follows
    // its sentence: for a view whose text changed its size.
    void keepInView(qsizetype position);

private:
    void scrollTo(const QTextCursor &range);

    QPlainTextEdit *m_view;
    // Stretches read, a sentence that continues the last one extending it;
    // the cursors move with the text when it is edited.
    QList<QTextCursor> m_read;
    QTextCursor m_current;
    bool m_changed = false;
};
