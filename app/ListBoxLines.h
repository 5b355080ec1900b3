#pragma once
// The dictionary list as the window holds it: one QListWidget item per line,
// its text the line decoded from cp1251 for display and Qt::UserRole the
// line's own bytes, which are what every command reads and what is saved.

#include <QByteArray>
#include <QCollator>
#include <QList>

class QListWidget;

namespace dictionary::listbox {

QByteArray lineAt(const QListWidget *list, int row);
QList<QByteArray> lines(const QListWidget *list);

void setLineAt(QListWidget *list, int row, const QByteArray &line);
void replaceAll(QListWidget *list, const QList<QByteArray> &lines);

// Appends, or with `sorted` gives each new line its place in the collator's
// order after the lines that equal it.
void add(QListWidget *list, const QList<QByteArray> &lines, bool sorted, const QCollator &collator);

// Rows ascending. The remaining lines keep their selection; the current line
// too, and when it is removed no line is current. Items may be replaced by new ones: hold rows,
// not item pointers, across these calls.
void removeRows(QListWidget *list, const QList<qsizetype> &rows);

// The whole list in the collator's order of the lines as shown.
void sortAll(QListWidget *list, const QCollator &collator);

} // namespace dictionary::listbox
