/*
 * Converts a day's, or a whole record's, usage into an estimated count of key presses saved.
 */
#include "Core/UsageEstimator.h"

#include "Core/SaturatingMath.h"

namespace tavirel {

int64_t UsageEstimator::keyPresses(double deltaPercent)
{
    return roundedToInt64(deltaPercent / percentPerKeyPress);
}

int64_t UsageEstimator::keyPressesSaved(const UsageDay& day)
{
    // Rounding the combined sum once: 3.125 of volume plus 3.125 of brightness gives 1 press,
    // where rounding each would give 2.
    const int64_t rotated = keyPresses(day.volumeDeltaPercent + day.brightnessDeltaPercent);
    return saturatingAdd(saturatingAdd(rotated, day.playPauseCount), day.actionCount);
}

int64_t UsageEstimator::keyPressesSaved(const UsageStats& stats)
{
    return keyPressesSaved(stats.totals());
}

} // namespace tavirel
