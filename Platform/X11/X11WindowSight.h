#pragma once

#include <optional>

class QWindow;

namespace tavirel {

// Whether the window manager shows one of our windows to the person: not minimised, and on the desktop
// that shows now. Asked of the X server where the window manager keeps it, so a window minimised or
// sent to another desktop by the window manager's own controls reads as such at once. Main thread only
// (it asks on the toolkit's own connection).
class X11WindowSight {
public:
    struct Sight {
        // Iconified (WM_STATE) or hidden by the window manager (_NET_WM_STATE_HIDDEN).
        bool minimised = false;
        // The window's _NET_WM_DESKTOP is the root's _NET_CURRENT_DESKTOP, or all desktops; a window
        // manager without desktops (no such property) shows every window on its one desktop.
        bool onCurrentDesktop = true;
    };

    // What the window manager shows of `window`. Where the toolkit draws on no X server, the toolkit's
    // own window state answers (every window on one desktop). Nothing where it cannot be told: no
    // window, no native window yet, or a question the X server did not answer.
    static std::optional<Sight> of(const QWindow* window);
    // Asks the window manager to show `window` on the desktop shown now (the EWMH message that moves a
    // window), where it is on another one; nothing where it cannot be told.
    static void bringToCurrentDesktop(const QWindow* window);
};

} // namespace tavirel
