#pragma once
// Draws a list's items with the TAB as a column stop, so that the
// pronunciations of dictionary entries line up in a column.

#include <QStyledItemDelegate>

class TabStopDelegate : public QStyledItemDelegate
{
public:
    // dialogUnits: the distance between tab stops in dialog units, a quarter
    // of the font's average character width each.
    TabStopDelegate(int dialogUnits, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    int m_dialogUnits;
};
