#include "Core/RotationGestureRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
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

// The point of the pair that a turn leaves still: the middle of the line, or one resting finger.
enum class Pivot { middle, firstFinger, secondFinger };

// Two fingers `distance` apart on a line at `degrees`, its pivot at (0.5, 0.5).
TwoFingerSample turnedAbout(Pivot pivot, double degrees, double distance)
{
    const double r = degrees * std::numbers::pi / 180.0;
    const double ox = distance * std::cos(r);
    const double oy = distance * std::sin(r);
    const double at = pivot == Pivot::middle ? 0.5 : pivot == Pivot::firstFinger ? 0.0 : 1.0;
    TwoFingerSample s { 0.5 - at * ox, 0.5 - at * oy, 0.5 + (1 - at) * ox, 0.5 + (1 - at) * oy };
    // Rounding can leave the pair a hair closer than asked; "exactly minRadius apart" must not fall below.
    while (std::hypot(s.secondX - s.firstX, s.secondY - s.firstY) < distance) {
        s.secondX = std::nextafter(s.secondX, ox > 0 ? 1.0 : -1.0);
        s.secondY = std::nextafter(s.secondY, oy > 0 ? 1.0 : -1.0);
    }
    return s;
}

TwoFingerSample swapped(const TwoFingerSample& s) { return { s.secondX, s.secondY, s.firstX, s.firstY }; }

// Normal position jitter from a fixed seed (Box-Muller on the raw generator, the same on every library).
class PositionJitter {
public:
    explicit PositionJitter(double deviation, unsigned seed = 7) : deviation_(deviation), random_(seed) { }

    TwoFingerSample operator()(const TwoFingerSample& s)
    {
        return { s.firstX + next(), s.firstY + next(), s.secondX + next(), s.secondY + next() };
    }

private:
    double next()
    {
        const double u = (static_cast<double>(random_()) + 1.0) / 4294967297.0;
        const double v = static_cast<double>(random_()) / 4294967296.0;
        return deviation_ * std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

    double deviation_;
    std::mt19937 random_;
};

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

// Whether both fingers turn about their middle or one rests while the other circles it, a fresh recogniser
// counts from the first degree, and each outcome does the same to the accumulator.
TEST(RotationGestureRecognizer, ATurnAboutEitherFingerCountsLikeATurnAboutTheMiddle)
{
    struct Step {
        double degrees;
        double distance;
        std::optional<double> result;
        double accumulatorAfter;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::optional<double> none;
    const std::vector<Case> cases {
        { "fingers exactly minRadius apart: the third turning sample emits",
            { { 0, 0.06, none, 0 }, { 1, 0.06, none, 1 }, { 2, 0.06, none, 2 }, { 3, 0.06, 3.0, 0 } } },
        { "fingers 0.1 apart: the third turning sample emits",
            { { 0, 0.1, none, 0 }, { 1, 0.1, none, 1 }, { 2, 0.1, none, 2 }, { 3, 0.1, 3.0, 0 }, { 4, 0.1, none, 1 } } },
        { "closer than minRadius clears on every sample; the next sample at minRadius counts again",
            { { 0, 0.06, none, 0 }, { 1, 0.06, none, 1 }, { 2, 0.06, none, 2 }, { 3, 0.0599, none, 0 },
                { 4, 0.0599, none, 0 }, { 5, 0.0599, none, 0 }, { 6, 0.06, none, 1 }, { 7, 0.06, none, 2 },
                { 8, 0.06, 3.0, 0 } } },
        { "a jump of more than 45 degrees clears; the next sample counts from it",
            { { 0, 0.1, none, 0 }, { 1, 0.1, none, 1 }, { 2, 0.1, none, 2 }, { 50, 0.1, none, 0 }, { 51, 0.1, none, 1 } } },
        { "a turn below minFrameRotation keeps the accumulator and the reference",
            { { 0, 0.1, none, 0 }, { 1, 0.1, none, 1 }, { 2, 0.1, none, 2 }, { 2.3, 0.1, none, 2 }, { 3.3, 0.1, 3.3, 0 } } },
        { "a spread while turning clears",
            { { 0, 0.1, none, 0 }, { 1, 0.1, none, 1 }, { 2, 0.1, none, 2 }, { 3, 0.12, none, 0 } } },
        { "turning back subtracts",
            { { 0, 0.1, none, 0 }, { 1, 0.1, none, 1 }, { 2, 0.1, none, 2 }, { 1, 0.1, none, 1 }, { 0, 0.1, none, 0 },
                { -3, 0.1, -3.0, 0 } } },
    };
    for (Pivot pivot : { Pivot::middle, Pivot::firstFinger, Pivot::secondFinger }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", pivot " << static_cast<int>(pivot));
            RotationGestureRecognizer recognizer;
            for (std::size_t i = 0; i < c.steps.size(); ++i) {
                SCOPED_TRACE(testing::Message() << "sample " << i);
                const Step& step = c.steps[i];
                const std::optional<double> result = recognizer.add(turnedAbout(pivot, step.degrees, step.distance));
                ASSERT_EQ(result.has_value(), step.result.has_value());
                if (result) {
                    EXPECT_NEAR(*result, *step.result, 1e-9);
                }
                EXPECT_NEAR(recognizer.accumulatedDegrees(), step.accumulatorAfter, 1e-9);
            }
        }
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
}

// A pad that reports more often slices the same turn more finely; the turn that arrives must not depend on
// it. A sample that turned less than minFrameRotation is not lost: it stays measured from the reference.
TEST(RotationGestureRecognizer, ATurnCountsInFullHoweverFinelyItIsSliced)
{
    for (double step : { 0.1, 0.3, 0.4, 0.46, 1.0, 7.0, -0.2 }) {
        SCOPED_TRACE(step);
        RotationGestureRecognizer recognizer = holdingTwoDegrees();
        const int samples = static_cast<int>(std::lround(42.0 / std::fabs(step)));
        double delivered = 0;
        for (int i = 1; i <= samples; ++i) {
            if (const std::optional<double> emitted = recognizer.add(pairAt(step * i))) {
                EXPECT_GE(*emitted * step, 2.5 * std::fabs(step)) << "chunks of at least 2.5 degrees, the turn's way";
                delivered += *emitted;
            }
        }
        // All but a last bit below the dead band (0.46 degrees) has been counted.
        const double counted = delivered + recognizer.accumulatedDegrees();
        EXPECT_LT(std::fabs(2.0 + step * samples - counted), 0.46);
        EXPECT_GT(std::fabs(delivered), 36.0);
    }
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

// Jitter of 0.08 to 0.2 % of the pad per axis (a tenth to a fifth of a millimetre) on fingers 0.2 to 0.3 apart:
// more than the dead band's worth of turn from one sample to the next.
TEST(RotationGestureRecognizer, JitterNeitherMakesUpATurnNorEatsOne)
{
    for (double deviation : { 0.0008, 0.002 }) {
        SCOPED_TRACE(deviation);
        PositionJitter jitter(deviation);

        RotationGestureRecognizer still;
        for (int i = 0; i < 3000; ++i)
            ASSERT_FALSE(still.add(jitter(pairAt(10))).has_value()) << "still fingers, sample " << i;

        RotationGestureRecognizer scroll;
        for (int i = 0; i < 600; ++i)
            ASSERT_FALSE(scroll.add(jitter(pairAt(5, 0.1, 0.5, 0.2 + 0.001 * i))).has_value()) << "slide, sample " << i;

        // A slow turn, a tenth of a degree per sample, fingers 0.3 apart, about their middle or about one
        // resting finger: the middle then moves along an arc, which is no jitter.
        for (Pivot pivot : { Pivot::middle, Pivot::firstFinger, Pivot::secondFinger }) {
            SCOPED_TRACE(static_cast<int>(pivot));
            RotationGestureRecognizer turn;
            double delivered = 0;
            for (int i = 0; i <= 900; ++i) {
                if (const std::optional<double> emitted = turn.add(jitter(turnedAbout(pivot, 0.1 * i, 0.3)))) {
                    EXPECT_GT(*emitted, 0) << "sample " << i;
                    delivered += *emitted;
                }
            }
            EXPECT_GT(delivered, 0.9 * 90);
            EXPECT_LT(delivered, 1.05 * 90);
        }
    }
}

TEST(RotationGestureRecognizer, WhatItLearnedOfThePadsJitterOutlastsTheGesture)
{
    // Fresh, the recogniser knows of no jitter: a clean 3-degree twist emits at once.
    RotationGestureRecognizer fresh;
    fresh.add(pairAt(0));
    EXPECT_TRUE(fresh.add(pairAt(3)).has_value());

    // After a gesture on a pad that jitters by 0.002, 3 degrees between two samples of fingers 0.2 apart
    // are within what the jitter does: the next gesture waits for more.
    RotationGestureRecognizer learned;
    PositionJitter jitter(0.002);
    for (int i = 0; i < 200; ++i)
        learned.add(jitter(pairAt(0)));
    learned.reset();
    learned.add(pairAt(0));
    EXPECT_FALSE(learned.add(pairAt(3)).has_value());
    EXPECT_EQ(learned.accumulatedDegrees(), 0.0);
    const std::optional<double> emitted = learned.add(pairAt(8));
    ASSERT_TRUE(emitted.has_value());
    EXPECT_NEAR(*emitted, 8.0, 1e-9) << "measured from the first sample, nothing lost";
}
