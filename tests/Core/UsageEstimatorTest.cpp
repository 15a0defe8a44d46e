/*
 * Checks the conversion of a percent of change into key presses, and the sum of presses that a day
 * or a whole record saves. The cases fit one press per 6.25 percent.
 */
#include "Core/UsageEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavirel;

TEST(UsageEstimator, KeyPressesRoundHalvesAwayFromZero)
{
    // 3.125 is half a press and rounds up to 1. 9.375 is 1.5 presses and gives 2. 3.1 falls just
    // short of half and gives 0. NaN gives 0, and values past the range clamp to the int64 limits.
    const std::pair<double, int64_t> cases[] = {
        { 3.125, 1 }, { 9.375, 2 }, { 3.1, 0 }, { 6.25, 1 }, { 0, 0 }, { -3.125, -1 }, { 100, 16 },
        { std::nan(""), 0 }, { 1e300, std::numeric_limits<int64_t>::max() },
        { -std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::min() },
    };
    for (const auto& [percent, presses] : cases)
        EXPECT_EQ(UsageEstimator::keyPresses(percent), presses) << percent;
}

TEST(UsageEstimator, SavedPressesRoundThePercentOnce)
{
    // The volume and brightness percents are added before rounding: 3.125 + 3.125 = 6.25 is one
    // press, where rounding each half alone would give two.
    EXPECT_EQ(UsageEstimator::keyPressesSaved(UsageDay { 0, 0, 3.125, 3.125, 0, 0, 0 }), 1);
    EXPECT_EQ(UsageEstimator::keyPressesSaved(UsageDay { 5, 5, 12.5, 0, 3, 4, 2 }), 9);

    UsageStats stats;
    // Percents are summed across days in the same way: 6.25 percent is one press, and one
    // play-pause plus two actions brings the total to 4.
    stats.days["2025-03-06"] = { 0, 0, 3.125, 0, 1, 0, 0 };
    stats.days["2025-03-07"] = { 0, 0, 0, 3.125, 0, 2, 0 };
    EXPECT_EQ(UsageEstimator::keyPressesSaved(stats), 4);

    const int64_t max = std::numeric_limits<int64_t>::max();
    // The sum saturates at the int64 maximum instead of wrapping.
    EXPECT_EQ(UsageEstimator::keyPressesSaved(UsageDay { 0, 0, 1e300, 0, max, max, 0 }), max);
}
