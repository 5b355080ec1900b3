#pragma once
// The window's spoken status line: what the program does ("Пауза",
// "Запись завершена: 3 части"...) shown at the bottom and handed to a
// screen reader as a notification, which it speaks without moving the
// focus. Qt has no call that asks a screen reader to say something; a
// notification that shows itself anew is what the readers speak.
//
// Also gives the count labels of the book page names that say what they
// count, with their value.

#include <QLabel>

class QComboBox;

class StatusMessage : public QLabel
{
    Q_OBJECT
public:
    explicit StatusMessage(QWidget *parent = nullptr);
    // Shows text and has it spoken, even when it is the same as before.
    // Said before the window was first active (a book opened at start), it
    // is said again once the window is: a screen reader hears nothing of a
    // window that is not on its bus yet.
    void say(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void announce();
    bool m_windowWasActive = false;
    bool m_sayOnActivation = false;
};

namespace accessibility {

// Installs the accessible interfaces of the status line and the count
// labels; once per program, before the window is built.
void install();
// A label whose accessible name is what it counts followed by the number
// its caption ends with, and the unit ("Время звучания 12 мин").
// Both are set before the control's caption or items, as a screen reader
// may ask for the control as soon as it changes.
void nameCount(QLabel *label, const QString &what, const QString &unit = {});
// A combo box named by format with its value in place of %1.
void nameWithValue(QComboBox *box, const QString &format);
// Every edit field under root tells a screen reader it has the focus
// before it moves its caret: Qt tells of the caret first, and Orca then
// takes the field for the focus without a word, says the caret's line
// (nothing in an empty field), and passes over the focus that follows.
void focusBeforeCaret(QWidget *root);
// The line edit inside an editable combo box, which a screen reader shows
// as the box's child: Qt leaves it unnamed, a bare edit field.
void nameEditor(QWidget *box, const QString &name);

} // namespace accessibility
