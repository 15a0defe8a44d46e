/*
 * Places the popup beside the tray icon. anchor() gives the rectangle to hang from,
 * availableArea() picks the free area of the screen under that rectangle's centre, fittedHeight()
 * sizes the window for that area, and topLeft() positions it. Each function takes what the earlier
 * ones return.
 */
#include "Views/Popover/StatusPopoverPlacement.h"

#include <algorithm>

namespace tavirel::StatusPopoverPlacement {

QRect anchor(const std::optional<QRect>& iconFrame, const QPoint& pointer)
{
    if (iconFrame && !iconFrame->isEmpty())
        return *iconFrame;
    // A pointer anchor is 1 by 1, so a pointer at (100, 200) gives a frame whose centre is that
    // same point.
    return { pointer, QSize(1, 1) };
}

std::optional<QRect> availableArea(const QRect& anchor, const std::vector<QRect>& screenFrames,
                                   const std::vector<QRect>& availableAreas)
{
    if (availableAreas.empty())
        return std::nullopt;
    const QPoint centre = anchor.center();
    // Frames and areas are paired by index; entries past the end of the shorter list are never
    // matched.
    for (size_t i = 0; i < screenFrames.size() && i < availableAreas.size(); ++i)
        if (screenFrames[i].contains(centre))
            return availableAreas[i];
    return availableAreas.front();
}

namespace {

// The top of a window hanging under the anchor, and the bottom of one standing over it, inside the
// free area: a panel of its own beside the area may hold the icon further out than the gap.
int belowAnchor(const QRect& anchor, const QRect& available)
{
    // bottom() is inclusive, hence the + 1: an icon spanning y 0 to 21 gives 26, or the area's top
    // if that lies lower.
    return std::max(anchor.bottom() + 1 + gap, available.top());
}

int aboveAnchor(const QRect& anchor, const QRect& available)
{
    return std::min(anchor.top() - gap, available.bottom() + 1);
}

} // namespace

int fittedHeight(const QRect& anchor, bool anchorIsIcon, int preferred, int minimum, const QRect& available)
{
    // Example: an area from y 0 to 999 and an icon from y 0 to 21 give room below of 1000 − 26 =
    // 974 and room above of −4 − 0 = −4, so room is 974.
    const int roomBelow = available.bottom() + 1 - belowAnchor(anchor, available);
    const int roomAbove = aboveAnchor(anchor, available) - available.top();
    const int room = std::max(roomBelow, roomAbove);
    if (preferred <= room)
        return preferred;
    const bool inAreaColumns = anchor.right() >= available.left() && anchor.left() <= available.right();
    if (anchorIsIcon && inAreaColumns && room >= minimum && room > 0)
        return room;
    return std::min(preferred, available.height());
}

QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available)
{
    // maxX falls back to the left edge when the window is wider than the area, so the clamp's
    // range never inverts.
    const int maxX = std::max(available.left(), available.right() + 1 - size.width());
    const int x = std::clamp(anchor.center().x() - size.width() / 2, available.left(), maxX);
    const int below = belowAnchor(anchor, available);
    if (below + size.height() <= available.bottom() + 1)
        return { x, below };
    const int above = aboveAnchor(anchor, available) - size.height();
    if (above >= available.top())
        return { x, above };
    // If neither side fits, the window keeps the position under the anchor, clamped into the area;
    // for a window taller than the area, maxY is the area's top.
    const int maxY = std::max(available.top(), available.bottom() + 1 - size.height());
    return { x, std::clamp(below, available.top(), maxY) };
}

} // namespace tavirel::StatusPopoverPlacement
