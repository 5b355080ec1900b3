#include "app/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

void QtMessageBoxes::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

void QtMessageBoxes::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

bool QtMessageBoxes::abortOrIgnore(QWidget *parent, const QString &text)
{
    return QMessageBox::warning(parent, QApplication::applicationDisplayName(), text,
                                QMessageBox::Abort | QMessageBox::Ignore, QMessageBox::Abort)
        == QMessageBox::Abort;
}
