#pragma once

#include "Core/UsageDay.h"
#include "Core/UsageStats.h"

#include <cstdint>

namespace tavirel {

// How many key presses the zeri saved: one volume or brightness key moves a level by 1/16, and each
// play/pause or action stands for one press.
class UsageEstimator {
public:
    UsageEstimator() = delete;

    static constexpr double percentPerKeyPress = 6.25;

    // The change over 6.25, halves away from zero (3.125 gives 1, 3.1 gives 0).
    static int64_t keyPresses(double deltaPercent);
    // The two percent sums rounded once together, plus play/pause and actions.
    static int64_t keyPressesSaved(const UsageDay& day);
    static int64_t keyPressesSaved(const UsageStats& stats);
};

} // namespace tavirel
