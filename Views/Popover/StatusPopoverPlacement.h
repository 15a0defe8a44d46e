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

// The window's top left for a window of `size` hanging from `anchor` inside `available`. A window
// taller than the area is aligned with the area's top.
QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available);

} // namespace StatusPopoverPlacement

} // namespace tavirel
