#pragma once

#include "Core/OnboardingWindowPresentation.h"
#include "Core/ScreenGeometry.h"

namespace tavirel {

// Where the tour's window goes. Rectangles are in the desktop's coordinates; the windowed frame is
// centred, so the rule reads the same whichever way the y axis points.
class OnboardingWindowGeometry {
public:
    OnboardingWindowGeometry() = delete;

    static constexpr ScreenSize windowedSize { 1040, 780 };
    static constexpr double minimumEdgeInset = 24;
    static constexpr double permissionSourceSide = 32;

    // Full screen: the area itself. Windowed: 1040 × 780 at most, 24 points clear of every edge
    // where the area is smaller, centred on the area.
    static ScreenRect frame(OnboardingWindowPresentation presentation, const ScreenRect& area);
    // The 32 × 32 square at the rectangle's centre, out of which the permission guide's panel grows.
    static ScreenRect permissionSourceFrame(const ScreenRect& rect);
};

} // namespace tavirel
