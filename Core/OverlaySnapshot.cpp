/*
 * Builds action snapshots and converts a level to whole percent, with its edge cases clamped.
 */
#include "Core/OverlaySnapshot.h"

#include <cmath>
#include <limits>

namespace tavirel {

OverlaySnapshot OverlaySnapshot::action(std::string systemImage, std::string caption)
{
    return OverlaySnapshot(ControlTarget::volume, 0, false, 0, Glyph { std::move(systemImage), std::move(caption) });
}

int OverlaySnapshot::percentage() const
{
    return percentage(level);
}

int OverlaySnapshot::percentage(float level)
{
    // std::round halves away from zero: 0.125f × 100 is exactly 12.5 and gives 13, while NaN stays
    // NaN for the next test.
    const float percent = std::round(level * 100.0f);
    if (std::isnan(percent))
        return 0;
    if (percent >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (percent <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(percent);
}

} // namespace tavirel
