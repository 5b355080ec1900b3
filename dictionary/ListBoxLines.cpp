/*
 * Keeps dictionary lines in a QListWidget, with the decoded text for display and ordering and the
 * original bytes under Qt::UserRole for reading back. Both must be changed together, or the list
 * would show one line and hand out another. Bulk inserting, bulk removal and sorting compute the
 * new order of item pointers first and then rebuild the list in one pass through reorder, while
 * small changes touch the rows directly.
 */
#include "dictionary/ListBoxLines.h"

#include "text/Cp1251.h"

#include <QCollatorSortKey>
#include <QListWidget>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

namespace dictionary::listbox {
namespace {

QListWidgetItem *makeItem(const QByteArray &line)
{
    auto *item = new QListWidgetItem(cp1251::decode(line));
    item->setData(Qt::UserRole, line);
    return item;
}

// Puts the list's items in the given order (the items of `order` are the
// list's own and new ones), keeping selection and current item. Taking items
// from the end and adding at the end costs no shifting of the rows between.
void reorder(QListWidget *list, const QList<QListWidgetItem *> &order)
{
    // takeItem hands the items over without deleting them, so the same objects can be added again.
    // An item left out of `order` belongs to the caller afterwards. The selection has to be noted
    // before the items leave the list, as it does not survive their removal.
    const QSignalBlocker block(list); // not a selection by the user
    QListWidgetItem *current = list->currentItem();
    QSet<QListWidgetItem *> selected;
    for (QListWidgetItem *item : list->selectedItems())
        selected.insert(item);
    list->setUpdatesEnabled(false);
    while (list->count() > 0)
        list->takeItem(list->count() - 1);
    for (QListWidgetItem *item : order)
        list->addItem(item);
    for (QListWidgetItem *item : std::as_const(selected))
        item->setSelected(true);
    // NoUpdate keeps the restored selection as it is; moving the current item could otherwise
    // change it.
    if (current)
        list->setCurrentItem(current, QItemSelectionModel::NoUpdate);
    list->setUpdatesEnabled(true);
}

QList<QListWidgetItem *> items(const QListWidget *list)
{
    QList<QListWidgetItem *> out;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i));
    return out;
}

// The key at an index belongs to the item at that index, so the callers sort indices and leave
// both lists in place.
std::vector<QCollatorSortKey> keysOf(const QList<QListWidgetItem *> &items, const QCollator &collator)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const QListWidgetItem *item : items)
        keys.push_back(collator.sortKey(item->text()));
    return keys;
}

} // namespace

QByteArray lineAt(const QListWidget *list, int row)
{
    const QListWidgetItem *item = list->item(row);
    // A row outside the list gives an empty array, which looks the same as an empty line.
    return item ? item->data(Qt::UserRole).toByteArray() : QByteArray();
}

QList<QByteArray> lines(const QListWidget *list)
{
    QList<QByteArray> out;
    out.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->data(Qt::UserRole).toByteArray());
    return out;
}

void setLineAt(QListWidget *list, int row, const QByteArray &line)
{
    // A row that does not exist is ignored. The item keeps its row even if the new line would sort
    // elsewhere.
    if (QListWidgetItem *item = list->item(row)) {
        item->setText(cp1251::decode(line));
        item->setData(Qt::UserRole, line);
    }
}

void replaceAll(QListWidget *list, const QList<QByteArray> &lines)
{
    list->setUpdatesEnabled(false);
    list->clear();
    for (const QByteArray &line : lines)
        list->addItem(makeItem(line));
    list->setUpdatesEnabled(true);
}

void add(QListWidget *list, const QList<QByteArray> &lines, bool sorted, const QCollator &collator)
{
    if (!sorted) {
        for (const QByteArray &line : lines)
            list->addItem(makeItem(line));
        return;
    }
    if (lines.size() == 1) {
        // One line: a binary search and one insertion.
        QListWidgetItem *item = makeItem(lines.first());
        int lo = 0;
        int hi = list->count();
        // The list must already be in this collator's order. Rows before lo sort no later than the
        // new line, rows from hi on sort after it. Adding "б" to "а", "б", "б", "г" tries row 2,
        // then row 3, and inserts at 3, behind its equals.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (collator.compare(item->text(), list->item(mid)->text()) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        list->insertItem(lo, item);
        return;
    }
    // Many lines: the same places as inserting them one by one, found by
    // merging the list with the new lines in stable order.
    const QList<QListWidgetItem *> old = items(list);
    QList<QListWidgetItem *> fresh;
    fresh.reserve(lines.size());
    for (const QByteArray &line : lines)
        fresh.append(makeItem(line));
    const std::vector<QCollatorSortKey> oldKeys = keysOf(old, collator);
    const std::vector<QCollatorSortKey> freshKeys = keysOf(fresh, collator);
    std::vector<qsizetype> freshOrder(fresh.size());
    std::iota(freshOrder.begin(), freshOrder.end(), 0);
    // Stability keeps new lines that compare equal in the order they were given.
    std::stable_sort(freshOrder.begin(), freshOrder.end(),
                     [&](qsizetype a, qsizetype b) { return freshKeys[a].compare(freshKeys[b]) < 0; });
    QList<QListWidgetItem *> merged;
    merged.reserve(old.size() + fresh.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < old.size() || j < fresh.size()) {
        // A new line goes first only if it is strictly smaller, so on a tie the old item stays
        // ahead: "б", "г" merged with "а", "б" gives "а", old "б", new "б", "г". When the old
        // items run out, the loop condition guarantees that a new one is left.
        const bool takeFresh = i == old.size()
            || (j < fresh.size() && freshKeys[freshOrder[j]].compare(oldKeys[i]) < 0);
        merged.append(takeFresh ? fresh[freshOrder[j++]] : old[i++]);
    }
    reorder(list, merged);
}

// The rows must be ascending, distinct and inside the list; both ways below depend on it.
void removeRows(QListWidget *list, const QList<qsizetype> &rows)
{
    if (rows.isEmpty())
        return;
    if (rows.size() <= 16) {
        // A few rows: taking them out directly is cheapest.
        const QSignalBlocker block(list);
        // Going from the back keeps the remaining numbers valid: with rows 2 and 5, taking 5 first
        // leaves row 2 where it was.
        for (qsizetype k = rows.size() - 1; k >= 0; --k)
            delete list->takeItem(int(rows[k]));
        return;
    }
    QList<QListWidgetItem *> kept;
    QList<QListWidgetItem *> gone;
    kept.reserve(list->count() - rows.size());
    qsizetype next = 0;
    for (int row = 0; row < list->count(); ++row) {
        if (next < rows.size() && rows[next] == row) {
            gone.append(list->item(row));
            ++next;
        } else {
            kept.append(list->item(row));
        }
    }
    // Otherwise reorder would try to make an item current that is no longer in the list.
    if (gone.contains(list->currentItem())) {
        const QSignalBlocker block(list);
        list->setCurrentItem(nullptr);
    }
    reorder(list, kept);
    // Deleted only after reorder, which still handles pointers to these items when it notes and
    // restores the selection.
    qDeleteAll(gone);
}

void sortAll(QListWidget *list, const QCollator &collator)
{
    const QList<QListWidgetItem *> all = items(list);
    const std::vector<QCollatorSortKey> keys = keysOf(all, collator);
    std::vector<qsizetype> order(all.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QList<QListWidgetItem *> sorted;
    sorted.reserve(all.size());
    for (qsizetype i : order)
        sorted.append(all[i]);
    // The items themselves move, so each line keeps its bytes and its selection in the new row.
    reorder(list, sorted);
}

} // namespace dictionary::listbox
