#pragma once

#include "Core/ScreenGeometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>
#include <vector>

namespace tavirel {

// One screen as the overlays see it, in the desktop's device-independent coordinates (Qt's: origin
// at the top left of the virtual desktop, y pointing down).
struct ScreenFrames {
    QRect frame;        // the whole screen
    QRect visibleFrame; // the part not taken by panels and docks (QScreen::availableGeometry)

    bool operator==(const ScreenFrames&) const = default;
};

// The screen list and the pointer, for placing the floating panels. Main thread only.
class Screens {
public:
    virtual ~Screens() = default;

    // Every screen in the windowing system's order (the primary one first).
    virtual std::vector<ScreenFrames> screens() const = 0;
    // The primary screen, or nothing when there is no screen.
    virtual std::optional<ScreenFrames> mainScreen() const = 0;
    // The pointer, in the coordinates of the frames.
    virtual QPoint cursorPosition() const = 0;

    // The first screen, in list order, whose frame holds the pointer (every edge counts as inside);
    // else the main screen; else nothing. A screen without area is never chosen: it is logged once
    // and passed over, so a desktop that reports only such screens has no screen at all.
    std::optional<ScreenFrames> screenUnderCursor() const;
    // Tests only: each kind of trouble is logged again, as in a new process.
    static void forgetLoggedTroubleForTesting();

    // The desktop's own screens through QGuiApplication.
    static Screens& system();

    // The one conversion between the placement rule's space (y up, origin at the lower left) and
    // Qt's y-down space: the y axis is mirrored about y = 0, which keeps every rectangle's size and
    // turns "above" into "above". Both overlays place their panels through these two functions.
    static ScreenRect toPlacementSpace(const QRectF& qtRect);
    static QPointF topLeftFromPlacementOrigin(const ScreenPoint& lowerLeft, const QSizeF& size);
};

} // namespace tavirel
