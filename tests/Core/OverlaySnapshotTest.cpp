/*
 * Checks the value handed to the overlay. It is either a dial reading with target, level, mute
 * flag and rotation, or an action carrying a glyph made of a system image name and a caption.
 * Equality is exact on every field, and the percentage shown is derived from the level.
 */
#include "Core/OverlaySnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavirel;

TEST(OverlaySnapshot, StyleDefaultsToTheDial)
{
    // Leaving out the style builds a dial that equals one given Dial {} explicitly, and a dial has
    // no glyph.
    const OverlaySnapshot implicit(ControlTarget::brightness, 0.4f, false, 12.5);
    const OverlaySnapshot explicitDial(ControlTarget::brightness, 0.4f, false, 12.5, OverlaySnapshot::Dial {});
    EXPECT_EQ(implicit, explicitDial);
    EXPECT_TRUE(implicit.isDial());
    EXPECT_EQ(implicit.glyph(), nullptr);
    EXPECT_TRUE(OverlaySnapshot().isDial());
}

TEST(OverlaySnapshot, EqualityComparesEveryField)
{
    const OverlaySnapshot base(ControlTarget::volume, 0.5f, false, 30);
    EXPECT_NE(base, OverlaySnapshot(ControlTarget::brightness, 0.5f, false, 30));
    // The next float above 0.5 already makes the snapshots unequal, so levels compare exactly,
    // with no tolerance.
    EXPECT_NE(base, OverlaySnapshot(ControlTarget::volume, std::nextafter(0.5f, 1.0f), false, 30));
    EXPECT_NE(base, OverlaySnapshot(ControlTarget::volume, 0.5f, true, 30));
    EXPECT_NE(base, OverlaySnapshot(ControlTarget::volume, 0.5f, false, 30.000001));

    const auto next = OverlaySnapshot::action("arrow.right", "Next Tab");
    EXPECT_EQ(next, OverlaySnapshot::action("arrow.right", "Next Tab"));
    EXPECT_NE(next, OverlaySnapshot::action("arrow.right", "Forward"));
    EXPECT_NE(next, OverlaySnapshot::action("arrow.left", "Next Tab"));
}

TEST(OverlaySnapshot, ActionCarriesOnlyItsGlyph)
{
    // An action sets the dial fields to volume, zero level, unmuted and no rotation, so actions
    // differ from each other only in their glyphs.
    const auto snapshot = OverlaySnapshot::action("lock.fill", "Lock Computer");
    EXPECT_EQ(snapshot.target, ControlTarget::volume);
    EXPECT_EQ(snapshot.level, 0.0f);
    EXPECT_FALSE(snapshot.isMuted);
    EXPECT_EQ(snapshot.rotationDegrees, 0.0);
    ASSERT_NE(snapshot.glyph(), nullptr);
    EXPECT_EQ(snapshot.glyph()->systemImage, "lock.fill");
    EXPECT_EQ(snapshot.glyph()->caption, "Lock Computer");
}

TEST(OverlaySnapshot, PercentageRoundsHalvesAwayFromZero)
{
    struct Case {
        float level;
        int percent;
    };
    // The level times 100 is rounded half away from zero, so 0.125 becomes 13 and -0.125 becomes
    // -13. NaN gives 0, and values beyond the range of int saturate at its limits, so 1e30 gives
    // the maximum.
    const Case cases[] = {
        { 0.5f, 50 }, { 0.125f, 13 }, { 0.004f, 0 }, { 1.0f, 100 }, { 0.995f, 100 }, { 0.994f, 99 },
        { 0.0f, 0 }, { -0.125f, -13 },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max() },
        { -std::numeric_limits<float>::infinity(), std::numeric_limits<int>::min() },
        { 1e30f, std::numeric_limits<int>::max() },
    };
    for (const Case& c : cases) {
        OverlaySnapshot snapshot(ControlTarget::volume, c.level, false, 0);
        EXPECT_EQ(snapshot.percentage(), c.percent) << c.level;
    }
}
