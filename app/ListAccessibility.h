#pragma once
// What a screen reader is told of the window's lists beyond what Qt tells:
// a checked item says so in its name (screen readers say no check state of
// a list item), and a list that takes the focus names its current item, as
// it does when the item changes.

class QAbstractItemView;
class QListWidget;

namespace accessibility {

// Every item's name ends with «отмечено» or «не отмечено», kept true as
// items are added, changed, checked and cleared.
void sayCheckStates(QListWidget *list);
// On taking the focus the list has a current item (its first, when none),
// selected, and names it as the focus.
void sayCurrentItemOnFocus(QAbstractItemView *view);

} // namespace accessibility
