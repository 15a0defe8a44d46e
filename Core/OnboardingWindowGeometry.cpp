/*
 * Centres the tour window's frame and the permission panel's source square on the rectangle given.
 */
#include "Core/OnboardingWindowGeometry.h"

#include <algorithm>

namespace tavirel {

ScreenRect OnboardingWindowGeometry::frame(OnboardingWindowPresentation presentation, const ScreenRect& area)
{
    if (presentation == OnboardingWindowPresentation::fullScreen)
        return area;
    // Example: an area 1000 wide leaves 952 after the insets, below 1040, so the width is 952; an
    // area narrower than 48 gives 0.
    const double width = std::min(windowedSize.width, std::max(0.0, area.width - 2 * minimumEdgeInset));
    const double height = std::min(windowedSize.height, std::max(0.0, area.height - 2 * minimumEdgeInset));
    return { area.midX() - width / 2, area.midY() - height / 2, width, height };
}

ScreenRect OnboardingWindowGeometry::permissionSourceFrame(const ScreenRect& rect)
{
    const double half = permissionSourceSide / 2;
    return { rect.midX() - half, rect.midY() - half, permissionSourceSide, permissionSourceSide };
}

} // namespace tavirel
