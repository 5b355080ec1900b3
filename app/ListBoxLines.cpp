#include "app/ListBoxLines.h"

#include "text/Cp1251.h"

#include <QCollatorSortKey>
#include <QItemSelection>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

namespace dictionary::listbox {
namespace {

struct Row
{
    QByteArray line;
    QString text;
    bool selected = false;
    bool current = false;
};

Row fromLine(const QByteArray &line)
{
    return {line, cp1251::decode(line)};
}

QList<Row> rowsOf(const QListWidget *list)
{
    QList<Row> rows;
    rows.reserve(list->count());
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        rows.append({item->data(Qt::UserRole).toByteArray(), item->text()});
    }
    for (const QModelIndex &index : list->selectionModel()->selectedIndexes())
        rows[index.row()].selected = true;
    if (list->currentRow() >= 0)
        rows[list->currentRow()].current = true;
    return rows;
}

// Fills the list anew. Adding items one by one costs the view a round of
// bookkeeping per item, which on a dictionary of a few hundred thousand
// lines adds up to seconds; one insertion of all texts costs one round.
void rebuild(QListWidget *list, const QList<Row> &rows)
{
    const QSignalBlocker block(list); // not a selection by the user
    list->setUpdatesEnabled(false);
    list->clear();
    QStringList texts;
    texts.reserve(rows.size());
    for (const Row &row : rows)
        texts.append(row.text);
    list->addItems(texts);
    {
        // The line's bytes are not shown: no view needs to hear of them.
        const QSignalBlocker quiet(list->model());
        for (int i = 0; i < rows.size(); ++i)
            list->item(i)->setData(Qt::UserRole, rows[i].line);
    }
    QItemSelection selection;
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows[i].selected)
            continue;
        int last = i;
        while (last + 1 < rows.size() && rows[last + 1].selected)
            ++last;
        selection.select(list->model()->index(i, 0), list->model()->index(last, 0));
        i = last;
    }
    if (!selection.isEmpty())
        list->selectionModel()->select(selection, QItemSelectionModel::Select);
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].current)
            list->selectionModel()->setCurrentIndex(list->model()->index(i, 0), QItemSelectionModel::NoUpdate);
    list->setUpdatesEnabled(true);
}

// Stable order of rows by the collator's order of their texts.
std::vector<qsizetype> sortedOrder(const QList<Row> &rows, const QCollator &collator,
                                   std::vector<QCollatorSortKey> *keysOut = nullptr)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const Row &row : rows)
        keys.push_back(collator.sortKey(row.text));
    std::vector<qsizetype> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    if (keysOut)
        *keysOut = std::move(keys);
    return order;
}

} // namespace

QByteArray lineAt(const QListWidget *list, int row)
{
    const QListWidgetItem *item = list->item(row);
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
    if (QListWidgetItem *item = list->item(row)) {
        item->setText(cp1251::decode(line));
        item->setData(Qt::UserRole, line);
    }
}

void replaceAll(QListWidget *list, const QList<QByteArray> &lines)
{
    QList<Row> rows;
    rows.reserve(lines.size());
    for (const QByteArray &line : lines)
        rows.append(fromLine(line));
    rebuild(list, rows);
}

void add(QListWidget *list, const QList<QByteArray> &lines, bool sorted, const QCollator &collator)
{
    if (lines.size() == 1) {
        // One line: one insertion, at the end or after a binary search.
        auto *item = new QListWidgetItem(cp1251::decode(lines.first()));
        item->setData(Qt::UserRole, lines.first());
        int at = list->count();
        if (sorted) {
            int lo = 0;
            while (lo < at) {
                const int mid = lo + (at - lo) / 2;
                if (collator.compare(item->text(), list->item(mid)->text()) < 0)
                    at = mid;
                else
                    lo = mid + 1;
            }
        }
        list->insertItem(at, item);
        return;
    }
    QList<Row> rows = rowsOf(list);
    QList<Row> fresh;
    fresh.reserve(lines.size());
    for (const QByteArray &line : lines)
        fresh.append(fromLine(line));
    if (!sorted) {
        rebuild(list, rows + fresh);
        return;
    }
    // The same places as inserting the lines one by one after their equals:
    // a stable merge of the list with the new lines in stable order.
    std::vector<QCollatorSortKey> rowKeys;
    std::vector<QCollatorSortKey> freshKeys;
    sortedOrder(rows, collator, &rowKeys);
    const std::vector<qsizetype> freshOrder = sortedOrder(fresh, collator, &freshKeys);
    QList<Row> merged;
    merged.reserve(rows.size() + fresh.size());
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < rows.size() || j < fresh.size()) {
        const bool takeFresh = i == rows.size()
            || (j < fresh.size() && freshKeys[freshOrder[j]].compare(rowKeys[i]) < 0);
        merged.append(takeFresh ? fresh[freshOrder[j++]] : rows[i++]);
    }
    rebuild(list, merged);
}

void removeRows(QListWidget *list, const QList<qsizetype> &rows)
{
    if (rows.isEmpty())
        return;
    if (rows.size() <= 16) {
        // A few rows: taking them out directly is cheapest. The view makes a
        // neighbour of a removed current line current; the edit fields still
        // show the removed entry, and Update must not write it over that
        // neighbour, so no line is current then (as after rebuilding).
        const QSignalBlocker block(list);
        const bool currentRemoved = rows.contains(qsizetype(list->currentRow()));
        for (qsizetype k = rows.size() - 1; k >= 0; --k)
            delete list->takeItem(int(rows[k]));
        if (currentRemoved)
            list->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
        return;
    }
    const QList<Row> all = rowsOf(list);
    QList<Row> kept;
    kept.reserve(all.size() - rows.size());
    qsizetype next = 0;
    for (qsizetype row = 0; row < all.size(); ++row) {
        if (next < rows.size() && rows[next] == row)
            ++next;
        else
            kept.append(all[row]);
    }
    rebuild(list, kept);
}

void sortAll(QListWidget *list, const QCollator &collator)
{
    const QList<Row> rows = rowsOf(list);
    QList<Row> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : sortedOrder(rows, collator))
        sorted.append(rows[i]);
    rebuild(list, sorted);
}

} // namespace dictionary::listbox
