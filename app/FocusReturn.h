#pragma once
// A closed dialog does not always give the activation back to the window it
// came from (it depends on the window manager, and there may be none):
// without it a screen reader answers no key in the window. This makes the
// window active again and puts the focus back where it was, when the dialog
// ends or at the latest when this object goes.

#include <QPointer>
#include <QApplication>
#include <QWidget>

#include <utility>

class FocusReturn
{
public:
    explicit FocusReturn(QWidget *parent)
        : m_window(parent ? parent->window() : nullptr), m_focus(QApplication::focusWidget()) {}
    ~FocusReturn() { giveBack(); }
    FocusReturn(const FocusReturn &) = delete;
    FocusReturn &operator=(const FocusReturn &) = delete;

    void giveBack()
    {
        const QPointer<QWidget> window = std::exchange(m_window, nullptr);
        if (!window || !window->isVisible())
            return;
        // Raised as well: a window manager may refuse to activate a window
        // that other windows cover.
        window->raise();
        window->activateWindow();
        if (m_focus && m_focus->window() == window && m_focus->isVisible())
            m_focus->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
