#pragma once

#include <QAccessible>

class QWidget;

namespace tavirel {

// What a screen reader is told a plain widget of ours is. A plain widget reads on the accessibility bus
// as an unnamed "filler": a window made of one is not taken for a window at all (nothing is announced
// as it opens, and the focused control has no window above it), and a container holding the focus
// reads as nothing. Marked here, a window reads as a window (the bus calls it a "frame") or a dialog, a
// container as a panel, each named by its accessible name or, for a window, its title. Set it before
// the widget first shows. A marked widget takes the mark over the reading of the classes it derives
// from (a scroll view holding the focus reads as a panel), so mark no control whose own reading tells
// more. Main thread only.
class AccessibleRole final {
public:
    AccessibleRole() = delete;

    // `role` is QAccessible::Window, QAccessible::Dialog or, for a container, QAccessible::Grouping or
    // QAccessible::Pane.
    static void set(QWidget* widget, QAccessible::Role role);
};

} // namespace tavirel
