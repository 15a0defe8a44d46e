#pragma once

#include "Core/ScreenGeometry.h"
#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// Where the overlay panel sits on the screen. Stored in the settings by its case name.
enum class OverlayPosition { bottom, center, top, topLeading, topTrailing, bottomLeading, bottomTrailing };

template <>
constexpr auto allCases<OverlayPosition>()
{
    return std::array { OverlayPosition::bottom, OverlayPosition::center, OverlayPosition::top,
        OverlayPosition::topLeading, OverlayPosition::topTrailing, OverlayPosition::bottomLeading,
        OverlayPosition::bottomTrailing };
}

namespace detail {
struct OverlayPositionRow {
    std::string_view storedName;
    std::string_view title;
    std::string_view systemImageName;
};
inline constexpr std::array<OverlayPositionRow, 7> overlayPositionRows { {
    { "bottom", "Bottom Center", "rectangle.bottomthird.inset.filled" },
    { "center", "Center", "rectangle.center.inset.filled" },
    { "top", "Top Center", "rectangle.topthird.inset.filled" },
    { "topLeading", "Top Left", "rectangle.inset.topleft.filled" },
    { "topTrailing", "Top Right", "rectangle.inset.topright.filled" },
    { "bottomLeading", "Bottom Left", "rectangle.inset.bottomleft.filled" },
    { "bottomTrailing", "Bottom Right", "rectangle.inset.bottomright.filled" },
} };
} // namespace detail

constexpr std::string_view storedName(OverlayPosition position)
{
    return detail::overlayPositionRows[static_cast<size_t>(position)].storedName;
}
constexpr std::string_view title(OverlayPosition position)
{
    return detail::overlayPositionRows[static_cast<size_t>(position)].title;
}
constexpr std::string_view systemImageName(OverlayPosition position)
{
    return detail::overlayPositionRows[static_cast<size_t>(position)].systemImageName;
}

std::optional<OverlayPosition> overlayPositionFromStoredName(std::string_view name);

// The margin every caller uses between the panel and the screen's edges.
inline constexpr double overlayPanelMargin = 32;
// The least room kept below a panel in the bottom rows, whatever the margin.
inline constexpr double overlayPanelBottomClearance = 96;

// The lower-left corner of a panel of `panelSize` placed at `position` inside `screen` (y up).
// Nothing is clamped: a panel larger than the screen is placed by the same rule.
ScreenPoint origin(OverlayPosition position, const ScreenRect& screen, const ScreenSize& panelSize,
    double margin = overlayPanelMargin);

} // namespace tavirel
