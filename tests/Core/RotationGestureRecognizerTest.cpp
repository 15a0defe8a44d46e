#include "Core/RotationGestureRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

using namespace tavirel;

namespace {

// Two fingers `halfLength` either side of (cx, cy) on a line at `degrees`.
TwoFingerSample pairAt(double degrees, double halfLength = 0.1, double cx = 0.5, double cy = 0.5)
{
    const double r = degrees * std::numbers::pi / 180.0;
    const double ox = halfLength * std::cos(r);
    const double oy = halfLength * std::sin(r);
    return { cx - ox, cy - oy, cx + ox, cy + oy };
}

TwoFingerSample swapped(const TwoFingerSample& s) { return { s.secondX, s.secondY, s.firstX, s.firstY }; }

// A recogniser holding 2 degrees, its last sample the pair at 0 degrees: (0.4, 0.5) and (0.6, 0.5).
RotationGestureRecognizer holdingTwoDegrees()
{
    RotationGestureRecognizer recognizer;
    for (double degrees : { -2.0, -1.0, 0.0 })
        EXPECT_FALSE(recognizer.add(pairAt(degrees)).has_value());
    EXPECT_NEAR(recognizer.accumulatedDegrees(), 2.0, 1e-9);
    return recognizer;
}

} // namespace

TEST(RotationGestureRecognizer, WorkedExampleEmitsTheWholeTurnInChunksEitherWay)
{
    for (double step : { 1.0, -1.0 }) {
        SCOPED_TRACE(step);
        RotationGestureRecognizer recognizer;
        EXPECT_FALSE(recognizer.add(pairAt(0)).has_value()); // only stores itself
        EXPECT_FALSE(recognizer.add(pairAt(step)).has_value());
        EXPECT_NEAR(recognizer.accumulatedDegrees(), step, 1e-9);
        EXPECT_FALSE(recognizer.add(pairAt(2 * step)).has_value());
        const std::optional<double> emitted = recognizer.add(pairAt(3 * step));
        ASSERT_TRUE(emitted.has_value());
        EXPECT_NEAR(*emitted, 3 * step, 1e-9);
        EXPECT_EQ(recognizer.accumulatedDegrees(), 0.0);
        EXPECT_FALSE(recognizer.add(pairAt(4 * step)).has_value()); // starts again from 0
    }
}

// Each rejection either clears what was collected or keeps it; the tests run in a fixed order, so a
// sample that fails several of them gets the outcome of the first.
TEST(RotationGestureRecognizer, EachOutcomeClearsOrKeepsTheAccumulator)
{
    // Finger 2 moves 0.035 up, finger 1 moves 0.0045 at 50 degrees from it: the common motion stays
    // under 1.2 times the relative one (no drag), but both moved enough and point alike.
    const double a = 50 * std::numbers::pi / 180;
    const TwoFingerSample parallel { 0.4 + 0.0045 * std::sin(a), 0.5 + 0.0045 * std::cos(a), 0.6, 0.535 };

    struct Case {
        const char* name;
        TwoFingerSample sample;
        std::optional<double> result;
        double accumulatorAfter;
    };
    const std::vector<Case> cases {
        { "fingers too close while turning", pairAt(1, 0.025), std::nullopt, 0 },
        { "fingers 0.0599 apart, not turning", { 0, 0, 0.0599, 0 }, std::nullopt, 0 },
        { "fingers exactly minRadius apart pass on to the dead band", { 0, 0, 0.06, 0 }, std::nullopt, 2 },
        { "jump of exactly 45 degrees", { 0.4, 0.4, 0.6, 0.6 }, std::nullopt, 0 },
        { "turn below minFrameRotation", pairAt(0.4), std::nullopt, 2 },
        { "pure slide without turning stops at the dead band", pairAt(0, 0.1, 0.55, 0.5), std::nullopt, 2 },
        { "spread while turning", pairAt(1, 0.12), std::nullopt, 0 },
        { "drag while turning", pairAt(1, 0.1, 0.55, 0.5), std::nullopt, 0 },
        { "parallel slide", parallel, std::nullopt, 0 },
        { "turning back, below emitDegrees", pairAt(-1), std::nullopt, 1 },
        { "emission", pairAt(1), 3.0, 0 },
        { "44.9 degrees at once: the whole accumulator", pairAt(44.9), 46.9, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RotationGestureRecognizer recognizer = holdingTwoDegrees();
        const std::optional<double> result = recognizer.add(c.sample);
        ASSERT_EQ(result.has_value(), c.result.has_value());
        if (result) {
            EXPECT_NEAR(*result, *c.result, 1e-9);
        }
        EXPECT_NEAR(recognizer.accumulatedDegrees(), c.accumulatorAfter, 1e-9);
    }
}

TEST(RotationGestureRecognizer, RejectedSamplesBecomeTheNextReference)
{
    // Swapping which finger is first turns the line by 180 degrees: a jump. The swapped order then
    // carries on as a normal gesture.
    RotationGestureRecognizer recognizer = holdingTwoDegrees();
    EXPECT_FALSE(recognizer.add(swapped(pairAt(0))).has_value());
    EXPECT_EQ(recognizer.accumulatedDegrees(), 0.0);
    EXPECT_FALSE(recognizer.add(swapped(pairAt(1))).has_value());
    EXPECT_FALSE(recognizer.add(swapped(pairAt(2))).has_value());
    const std::optional<double> emitted = recognizer.add(swapped(pairAt(3)));
    ASSERT_TRUE(emitted.has_value());
    EXPECT_NEAR(*emitted, 3.0, 1e-9);

    // Turning slower than minFrameRotation per sample never counts, however far it goes in total.
    RotationGestureRecognizer slow = holdingTwoDegrees();
    for (int i = 1; i <= 100; ++i)
        EXPECT_FALSE(slow.add(pairAt(0.4 * i)).has_value());
    EXPECT_NEAR(slow.accumulatedDegrees(), 2.0, 1e-9);
}

TEST(RotationGestureRecognizer, WrapsAngleChangesAcrossTheHalfTurn)
{
    RotationGestureRecognizer recognizer;
    recognizer.add(pairAt(178));
    EXPECT_FALSE(recognizer.add(pairAt(179)).has_value());
    const std::optional<double> emitted = recognizer.add(pairAt(181)); // atan2 reads -179
    ASSERT_TRUE(emitted.has_value());
    EXPECT_NEAR(*emitted, 3.0, 1e-9);
}

TEST(RotationGestureRecognizer, ResetAndBadSamplesStartTheGestureAfresh)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const TwoFingerSample& bad : { TwoFingerSample { nan, 0.5, 0.6, 0.5 }, TwoFingerSample { 0.4, 0.5, inf, 0.5 } }) {
        RotationGestureRecognizer recognizer = holdingTwoDegrees();
        EXPECT_FALSE(recognizer.add(bad).has_value());
        EXPECT_EQ(recognizer.accumulatedDegrees(), 0.0);
        // The next sample is a first sample again, not measured against the bad one.
        EXPECT_FALSE(recognizer.add(pairAt(1)).has_value());
        EXPECT_EQ(recognizer.accumulatedDegrees(), 0.0);
        EXPECT_FALSE(recognizer.add(pairAt(2)).has_value());
        EXPECT_NEAR(recognizer.accumulatedDegrees(), 1.0, 1e-9);
    }

    RotationGestureRecognizer recognizer = holdingTwoDegrees();
    recognizer.reset();
    EXPECT_EQ(recognizer.accumulatedDegrees(), 0.0);
    EXPECT_FALSE(recognizer.add(pairAt(20)).has_value()); // a 20-degree turn from the old sample is not seen
    EXPECT_EQ(recognizer.accumulatedDegrees(), 0.0);
}
