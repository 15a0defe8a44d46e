/*
 * Maps stored names back to overlay positions, and places the panel's lower-left corner for each
 * position from three column and three row coordinates, with y growing upward.
 */
#include "Core/OverlayPosition.h"

#include <algorithm>

namespace tavirel {

std::optional<OverlayPosition> overlayPositionFromStoredName(std::string_view name)
{
    return caseFromStoredName<OverlayPosition>(name);
}

ScreenPoint origin(OverlayPosition position, const ScreenRect& screen, const ScreenSize& panelSize, double margin)
{
    const double leftX = screen.minX() + margin;
    const double centreX = screen.midX() - panelSize.width / 2;
    const double rightX = screen.maxX() - panelSize.width - margin;
    // Bottom rows keep at least the clearance below the panel: with the default margin of 32, the
    // panel sits 96 above the screen's bottom edge.
    const double bottomY = screen.minY() + std::max(margin, overlayPanelBottomClearance);
    const double centreY = screen.midY() - panelSize.height / 2;
    const double topY = screen.maxY() - panelSize.height - margin;

    switch (position) {
    case OverlayPosition::bottom:
        return { centreX, bottomY };
    case OverlayPosition::center:
        return { centreX, centreY };
    case OverlayPosition::top:
        return { centreX, topY };
    case OverlayPosition::topLeading:
        return { leftX, topY };
    case OverlayPosition::topTrailing:
        return { rightX, topY };
    case OverlayPosition::bottomLeading:
        return { leftX, bottomY };
    case OverlayPosition::bottomTrailing:
        return { rightX, bottomY };
    }
    // Reached only for a value outside the named cases, which falls back to bottom centre.
    return { centreX, bottomY };
}

} // namespace tavirel
