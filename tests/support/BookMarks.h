#pragma once
// What a reading shows in the book view: its marks are the view's extra
// selections, the sentences read underlined and the one being heard
// highlighted besides.

#include <QBrush>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace bookmarks {

// True when the character at this view position is underlined.
inline bool underlinedAt(const QPlainTextEdit *view, int position)
{
    for (const QTextEdit::ExtraSelection &mark : view->extraSelections()) {
        if (mark.format.fontUnderline() && mark.cursor.selectionStart() <= position
            && position < mark.cursor.selectionEnd())
            return true;
    }
    return false;
}

// The sentence highlighted, as "start,length" in view positions; empty
// when none is.
inline QString highlighted(const QPlainTextEdit *view)
{
    QString found;
    for (const QTextEdit::ExtraSelection &mark : view->extraSelections()) {
        if (mark.format.hasProperty(QTextFormat::BackgroundBrush) && mark.cursor.hasSelection())
            found = QStringLiteral("%1,%2")
                        .arg(mark.cursor.selectionStart())
                        .arg(mark.cursor.selectionEnd() - mark.cursor.selectionStart());
    }
    return found;
}

} // namespace bookmarks
