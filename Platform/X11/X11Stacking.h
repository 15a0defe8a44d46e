#pragma once

#include <QRegion>

class QWindow;

namespace tavirel {

// What the X server shows over one of our windows. Main thread only (it asks on the toolkit's own
// connection).
class X11Stacking {
public:
    // The part of the screen, in the toolkit's global coordinates, that windows stacked over `window`
    // cover: every viewable window of any program, our own included (a help panel, a list, another
    // popup), in the server's stacking order of the root's children, so a window manager's frames count
    // as what they hold. Empty where the toolkit draws on no X server or `window` is not on the screen.
    static QRegion coveredAbove(const QWindow* window);
};

} // namespace tavirel
