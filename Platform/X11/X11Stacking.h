#pragma once

#include <QRegion>

class QWindow;

namespace tavirel {

// What the X server shows over one of our windows. Main thread only (it asks on the toolkit's own
// connection).
class X11Stacking {
public:
    // The part of the screen, in the toolkit's global coordinates, that windows stacked over `window`
    // draw on: every viewable window of any program, our own included (a help panel, a list, another
    // popup), in the server's stacking order of the root's children. A window counts by what it
    // shows: its bounding shape where it has one, less the client-side shadow it declares
    // (_GTK_FRAME_EXTENTS), and within what a window manager's frame holds, by the client window
    // inside it; a window of ours by the shape it declares (declareDrawnShape). Each part maps to the
    // toolkit's coordinates by the scale of the screen it lies on. Empty where the toolkit draws on no
    // X server or `window` is not on the screen.
    static QRegion coveredAbove(const QWindow* window);

    // Declares on `window` the part of it that it draws, `shape` in its own coordinates, so that
    // coveredAbove counts that part and not the whole window: a round panel with see-through corners
    // whose soft edge and shadow a bounding shape would cut. An empty shape withdraws the declaration.
    // Nothing happens before the window exists on the X server.
    static void declareDrawnShape(const QWindow* window, const QRegion& shape);
};

} // namespace tavirel
