#pragma once

#include <QAccessible>

class QWidget;

namespace tavirel {

// What a screen reader is told a plain widget of ours is. A plain widget reads on the accessibility bus
// as an unnamed "filler": a window made of one is not taken for a window at all (nothing is announced
// as it opens, and the focused control has no window above it), and a container holding the focus
// reads as nothing. Marked here, a window reads as a window (the bus calls it a "frame") or a dialog, a
// container as a panel, each named by its accessible name or, for a window, its title. Set it before
// the widget first shows. Only widgets whose most derived class of the toolkit is QWidget itself take
// it (the toolkit's own controls keep their roles). Main thread only.
class AccessibleRole final {
public:
    AccessibleRole() = delete;

    // `role` is QAccessible::Window, QAccessible::Dialog or, for a container, QAccessible::Grouping.
    static void set(QWidget* widget, QAccessible::Role role);
};

} // namespace tavirel
