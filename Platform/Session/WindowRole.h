#pragma once

#include <QAccessible>

class QWidget;

namespace tavirel {

// What a screen reader is told a window of ours is. A plain widget made a window reads on the
// accessibility bus as an unnamed "filler", which a screen reader does not take for a window at all:
// it announces nothing when the window opens and finds no window above the focused control. Marked
// here, the window reads as a window (the bus calls it a "frame") or a dialog, named by its
// accessible name or else its title. Set it before the window first shows. Main thread only.
class WindowRole final {
public:
    WindowRole() = delete;

    // `role` is QAccessible::Window or QAccessible::Dialog.
    static void set(QWidget* window, QAccessible::Role role);
};

} // namespace tavirel
