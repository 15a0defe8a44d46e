#include "Core/BoundedMove.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavirel;

namespace {

// A level within 0…1 is kept there; one above it (another mixer's 150 %) is lowered from where it
// stands and never raised; a value that is not a number passes for the writer to refuse.
TEST(BoundedMove, TowardsNeverRaisesALevelAboveTheBoundAndKeepsOthersWithin)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float from, to, expected;
    };
    const Case cases[] = {
        { 0.5f, 0.6f, 0.6f }, { 0.98f, 1.03f, 1.0f }, { 1.0f, 1.05f, 1.0f }, { 0.02f, -0.03f, 0.0f },
        { 1.5f, 1.51f, 1.5f }, { 1.5f, 1.49f, 1.49f }, { 1.5f, 0.2f, 0.2f }, { 1.5f, -1.0f, 0.0f },
        { 1.5f, 1.5f, 1.5f }, { nan, 1.7f, 1.0f }, { nan, 0.4f, 0.4f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedMove::towards(c.from, c.to, 0.0f, 1.0f), c.expected) << c.from << " to " << c.to;
    EXPECT_TRUE(std::isnan(BoundedMove::towards(0.5f, nan, 0.0f, 1.0f)));
}

// Moves with a direction of their own (a key's End or Home): from beyond a bound, the move towards
// that bound leaves the value; the other way it goes its way from the value.
TEST(BoundedMove, UpAndDownNeverGoAgainstTheirDirection)
{
    struct Case {
        double from, to, up, down;
    };
    // Bounds 0…100.
    const Case cases[] = {
        { 50, 51, 51, 50 }, { 50, 49, 50, 49 }, { 99.5, 101, 100, 99.5 }, { 150, 151, 150, 150 },
        { 150, 100, 150, 100 }, { 150, 149, 150, 149 }, { -5, 0, 0, -5 }, { 0, -1, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BoundedMove::up(c.from, c.to, 100.0), c.up) << c.from << " up to " << c.to;
        EXPECT_EQ(BoundedMove::down(c.from, c.to, 0.0), c.down) << c.from << " down to " << c.to;
    }
}

// A move with a way of its own (a key's step, from a level that may lie off the step's grid): one that
// `to` lies against leaves `from`; otherwise it is the move `towards` makes.
TEST(BoundedMove, AlongNeverGoesAgainstItsWay)
{
    using D = BoundedMove::Direction;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        D direction;
        float from, to, expected;
    };
    const Case cases[] = {
        { D::up, 1.504f, 1.5f, 1.504f }, { D::up, 1.504f, 1.51f, 1.504f }, { D::down, 1.504f, 1.49f, 1.49f },
        { D::down, 1.504f, 1.51f, 1.504f }, { D::up, 1.004f, 1.0f, 1.004f }, { D::down, 1.004f, 0.99f, 0.99f },
        { D::up, 0.996f, 1.0f, 1.0f }, { D::up, 0.98f, 1.03f, 1.0f }, { D::down, 0.004f, 0.0f, 0.0f },
        { D::down, 0.02f, -0.03f, 0.0f }, { D::up, 0.42f, 0.41f, 0.42f }, { D::down, 0.42f, 0.42f, 0.42f },
        { D::either, 1.504f, 1.5f, 1.5f }, { D::either, 0.42f, 0.43f, 0.43f }, { D::up, nan, 0.4f, 0.4f },
        { D::down, nan, 1.7f, 1.0f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundedMove::along(c.direction, c.from, c.to, 0.0f, 1.0f), c.expected)
            << int(c.direction) << " from " << c.from << " to " << c.to;
    EXPECT_TRUE(std::isnan(BoundedMove::along(D::up, 0.5f, nan, 0.0f, 1.0f)));
}

} // namespace
