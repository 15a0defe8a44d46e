#pragma once

#include <algorithm>

namespace tavirel {

// The tour is drawn on one fixed design canvas that is scaled down to fit its window, never up, so
// no page ever reflows.
class OnboardingLayoutScale {
public:
    OnboardingLayoutScale() = delete;

    static constexpr double canvasWidth = 1180;
    static constexpr double canvasHeight = 820;

    static constexpr double scale(double availableWidth, double availableHeight)
    {
        return std::min(1.0, std::max(0.0, std::min(availableWidth / canvasWidth, availableHeight / canvasHeight)));
    }
};

} // namespace tavirel
