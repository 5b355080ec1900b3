/*
 * Keeps list items' accessible names in step with their check boxes, and gives a list a selected
 * current item when focus arrives. The first part names the existing rows at once and then follows
 * the model's insert and change signals. The second is an event filter that sets the current item
 * before the view handles the focus, then announces that item from the event loop.
 */
#include "app/ListAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QListWidget>
#include <QPointer>

namespace {

// An item "Foo" becomes "Foo, отмечено" when checked; a partly checked one counts as not checked.
// A row without check data keeps the name it has.
void nameCheckState(QAbstractItemModel *model, int row)
{
    const QModelIndex index = model->index(row, 0);
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid())
        return;
    const QString name = QStringLiteral("%1, %2").arg(
        index.data(Qt::DisplayRole).toString(),
        check.toInt() == Qt::Checked ? QStringLiteral("отмечено") : QStringLiteral("не отмечено"));
    // Setting the name is a change of its own: only when it differs.
    if (index.data(Qt::AccessibleTextRole).toString() != name)
        model->setData(index, name, Qt::AccessibleTextRole);
}

class CurrentOnFocus : public QObject
{
public:
    explicit CurrentOnFocus(QAbstractItemView *view) : QObject(view), m_view(view) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::FocusIn)
            takeFocus();
        // The view must still get the event for its own focus handling.
        return false;
    }

private:
    void takeFocus()
    {
        QAbstractItemModel *model = m_view->model();
        QItemSelectionModel *selection = m_view->selectionModel();
        if (!model || !selection || model->rowCount(m_view->rootIndex()) == 0)
            return;
        // With no current item the first row stands in. If that row is already selected, it
        // becomes current with the selection left alone; an unselected one replaces the whole
        // selection.
        QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            current = model->index(0, 0, m_view->rootIndex());
        // Qt would make the first item current without selecting it, and a
        // screen reader names the selected item of a list it comes to.
        if (!selection->isSelected(current))
            selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        else if (m_view->currentIndex() != current)
            selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        // After the list's own focus event, which the item's then follows.
        QMetaObject::invokeMethod(this, [this] { nameCurrent(); }, Qt::QueuedConnection);
    }

    void nameCurrent()
    {
        // This runs queued, so by now the focus may have moved on or the list may have been
        // emptied.
        if (!m_view || !m_view->hasFocus() || !m_view->currentIndex().isValid())
            return;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_view);
        QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
        if (!table)
            return;
        const QModelIndex current = m_view->currentIndex();
        QAccessibleInterface *cell = table->cellAt(current.row(), current.column());
        const int child = cell ? list->indexOfChild(cell) : -1;
        if (child < 0)
            return;
        // The event goes out on the view with the cell's child index, so the focus is reported on
        // the item, not on the list as a whole.
        QAccessibleEvent event(m_view, QAccessible::Focus);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }

    QPointer<QAbstractItemView> m_view;
};

} // namespace

namespace accessibility {

void sayCheckStates(QListWidget *list)
{
    QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        nameCheckState(model, row);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, list, [model](const QModelIndex &, int first, int last) {
        for (int row = first; row <= last; ++row)
            nameCheckState(model, row);
    });
    QObject::connect(model, &QAbstractItemModel::dataChanged, list,
                     [model](const QModelIndex &from, const QModelIndex &to, const QList<int> &roles) {
                         // Writing the name in nameCheckState raises this signal again with just
                         // that role; returning here ends the round. An empty role list means
                         // anything may have changed, so it goes on to the rows.
                         if (roles.size() == 1 && roles.first() == Qt::AccessibleTextRole)
                             return;
                         for (int row = from.row(); row <= to.row(); ++row)
                             nameCheckState(model, row);
                     });
}

void sayCurrentItemOnFocus(QAbstractItemView *view)
{
    // The view is the filter's parent and deletes it, so nobody has to remove it.
    view->installEventFilter(new CurrentOnFocus(view));
}

} // namespace accessibility
