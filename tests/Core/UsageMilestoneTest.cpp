/*
 * Checks which milestone totals a count passes when it moves from one value to another.
 */
#include "Core/UsageMilestone.h"

#include <gtest/gtest.h>

using namespace tavirel;

TEST(UsageMilestone, CrossedThresholds)
{
    struct Case {
        int64_t from;
        int64_t to;
        std::vector<int64_t> crossed;
    };
    // A milestone counts when from is below it and to reaches it. So 99 to 100 crosses 100, but
    // 100 to 101 crosses none. Equal or falling moves cross nothing, and no milestone lies between
    // 10000 and 1000000.
    const Case cases[] = {
        { 99, 100, { 100 } }, { 100, 101, {} }, { 50, 20000, { 100, 1000, 5000, 10000 } },
        { 100, 100, {} }, { 5, 3, {} }, { 999, 5000, { 1000, 5000 } }, { 0, 99, {} },
        { 9999, 10000, { 10000 } }, { 10000, 1000000, {} }, { -5, 100, { 100 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsageMilestone::crossed(c.from, c.to), c.crossed) << c.from << " -> " << c.to;
}
