/*
 * Paints an item in two passes: the style draws the row without its text, then the text goes on
 * top with its own tab stops. The spacing is kept in dialog units and turned into pixels at each
 * paint, from the item's own font.
 */
#include "app/TabStopDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextOption>

TabStopDelegate::TabStopDelegate(int dialogUnits, QObject *parent)
    : QStyledItemDelegate(parent), m_dialogUnits(dialogUnits)
{
}

void TabStopDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Left in, the text would also be drawn by the style, beneath the copy drawn below.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    QTextOption layout;
    // With an average width of 7 pixels, 50 units give 7 * 50 / 4.0 = 87.5 pixels; the 4.0 keeps
    // the fraction.
    layout.setTabStopDistance(opt.fontMetrics.averageCharWidth() * m_dialogUnits / 4.0);
    layout.setWrapMode(QTextOption::NoWrap);
    layout.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The same colour group the style drew the row's background with.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
        : opt.state & QStyle::State_Active                                  ? QPalette::Active
                                                                            : QPalette::Inactive;
    // The view passes the same painter on to other items, so the font and pen must not outlast
    // this one.
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                               : QPalette::Text));
    painter->drawText(textRect, text, layout);
    painter->restore();
}
