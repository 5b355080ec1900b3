#pragma once
// The window's message boxes behind one seam: the real ones show QMessageBox,
// tests record the texts and give queued answers.

#include <QString>

class QWidget;

class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // The application's error box for an error that ended a command.
    virtual void error(QWidget *parent, const QString &text) = 0;
    // The program's own message with a single OK button.
    virtual void information(QWidget *parent, const QString &text) = 0;
    // A failed call that the user may abort (true) or go on from (false).
    virtual bool abortOrIgnore(QWidget *parent, const QString &text) = 0;
    // A question with the buttons "Да" (true) and "Нет" (false); "Нет" is the
    // default, so that Enter never destroys anything.
    virtual bool yesNo(QWidget *parent, const QString &text) = 0;
};

class QtMessageBoxes : public MessageBoxes
{
public:
    void error(QWidget *parent, const QString &text) override;
    void information(QWidget *parent, const QString &text) override;
    bool abortOrIgnore(QWidget *parent, const QString &text) override;
    bool yesNo(QWidget *parent, const QString &text) override;
};
