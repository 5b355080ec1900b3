// The built-in help on F1 and in the text menu, and the key that says where
// the listener is in the book.

#include "app/FocusReturn.h"
#include "app/TForm1.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

void TForm1::setUpHelp()
{
    N9 = PopupMenu1->addAction(QStringLiteral("Справка"));
    N9->setObjectName(QStringLiteral("N9"));
    N9->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(N9); // F1 wherever the focus is
    connect(N9, &QAction::triggered, this, &TForm1::showHelp);
    // Nothing here reads or writes a file or speaks: no error to catch.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, &TForm1::sayWhere);
}

void TForm1::showHelp()
{
    if (QDialog *open = findChild<QDialog *>(QStringLiteral("HelpDialog"))) {
        open->activateWindow();
        return;
    }
    auto back = std::make_shared<FocusReturn>(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("HelpDialog"));
    dialog->setWindowTitle(QStringLiteral("Справка"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *view = new QPlainTextEdit(dialog);
    view->setObjectName(QStringLiteral("HelpText"));
    view->setAccessibleName(QStringLiteral("Справка"));
    view->setReadOnly(true);
    // Read-only text a screen reader user walks with the arrow keys.
    view->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    view->setTabChangesFocus(true);
    view->setPlainText(keysHelpText() + QStringLiteral("\n\n") + helpText());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(view);
    layout->addWidget(buttons);
    connect(dialog, &QDialog::finished, this, [back] { back->giveBack(); });
    dialog->resize(640, 480);
    dialog->open();
    view->setFocus();
}
