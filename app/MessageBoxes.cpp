/*
 * Shows the window's messages as modal boxes titled with the application's display name. Each
 * method holds a FocusReturn while its box is open, so the parent window gets activation and focus
 * back once the user has answered.
 */
#include "app/MessageBoxes.h"
#include "app/FocusReturn.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

void QtMessageBoxes::error(QWidget *parent, const QString &text)
{
    const FocusReturn back(parent);
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

void QtMessageBoxes::information(QWidget *parent, const QString &text)
{
    const FocusReturn back(parent);
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

bool QtMessageBoxes::abortOrIgnore(QWidget *parent, const QString &text)
{
    const FocusReturn back(parent);
    return QMessageBox::warning(parent, QApplication::applicationDisplayName(), text,
                                QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Abort)
        == QMessageBox::Abort;
}

bool QtMessageBoxes::yesNo(QWidget *parent, const QString &text)
{
    const FocusReturn back(parent);
    // Declared after the FocusReturn, so the box is destroyed before the window is activated
    // again.
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    // Escape or closing the box counts as "Нет", so just a click on "Да" gives true.
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}
