#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace tavirel {

// Where the popup window goes: under the tray icon, centred on it, or above it when the tray sits at
// the bottom of the screen; always inside the free area of the screen the icon is on.
namespace StatusPopoverPlacement {

inline constexpr int gap = 4;

// The anchor: the icon's frame when the desktop tells it, else a point-sized frame at the pointer.
QRect anchor(const std::optional<QRect>& iconFrame, const QPoint& pointer);

// The free area (panels left out) of the screen holding the anchor's centre; else the first area;
// nothing without screens.
std::optional<QRect> availableArea(const QRect& anchor, const std::vector<QRect>& screenFrames,
                                   const std::vector<QRect>& availableAreas);

// The window's height on a screen whose free area is `available`, never more than that area's height.
// Where the window fits under or over the anchor, its `preferred` height. Else, under or over the tray
// icon's own frame (`anchorIsIcon`) in the area's columns, the tallest it can hang there, keeping the
// icon and its panel in sight, when that leaves it `minimum` or more. Else as tall as the free area:
// beside a panel at the screen's side that covers nothing; over the pointer (no icon frame known), or
// over an icon with too little room on either side, it covers them.
int fittedHeight(const QRect& anchor, bool anchorIsIcon, int preferred, int minimum, const QRect& available);

// The window's top left for a window of `size` hanging from `anchor` inside `available`. A window
// taller than the area is aligned with the area's top.
QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available);

} // namespace StatusPopoverPlacement

} // namespace tavirel
