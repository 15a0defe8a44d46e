/*
 * Checks how a rotation in degrees becomes a volume change. The unboosted change is degrees times
 * 0.003 times the sensitivity multiplier. An optional elapsed time then scales it by a
 * speed-dependent boost. Most expectations are exact float equalities, so each expected value has
 * to be built the same way the mapper builds it.
 */
#include "Core/RotationVolumeMapper.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

using namespace tavirel;

TEST(RotationVolumeMapper, UnboostedChangeIsNarrowedBeforeTheFactor)
{
    const RotationVolumeMapper mapper;
    // 2.5 × 0.003 × 1.0 (medium) = 0.0075.
    EXPECT_EQ(mapper.volumeDelta(2.5, SensitivityLevel::medium), 0.0075f);
    EXPECT_EQ(mapper.volumeDelta(2.5, SensitivityLevel::low), static_cast<float>(2.5 * 0.003 * 0.65));
    EXPECT_EQ(mapper.volumeDelta(2.5, SensitivityLevel::high), static_cast<float>(2.5 * 0.003 * 1.45));
    EXPECT_EQ(mapper.volumeDelta(0, SensitivityLevel::high), 0.0f);
    // Zero degrees gives zero even with a short interval, so the boost never creates movement out
    // of none.
    EXPECT_EQ(mapper.volumeDelta(0, 0.01, SensitivityLevel::high), 0.0f);
    // A full sweep at medium takes about 333 degrees.
    EXPECT_NEAR(mapper.volumeDelta(1.0 / 0.003, SensitivityLevel::medium), 1.0f, 1e-6f);
}

TEST(RotationVolumeMapper, BoostFollowsTheTurningSpeed)
{
    const RotationVolumeMapper mapper;
    struct Case {
        double degrees;
        std::optional<double> elapsed;
        SensitivityLevel level;
        float expected;
    };
    // The unboosted medium change for 2.5 degrees. Every row expecting it is one where the boost
    // must not apply.
    const float base = 0.0075f;
    // Speed is degrees divided by elapsed seconds. At 120 degrees per second or less the factor is
    // 1, and at 500 or more it stays at 2. An absent, zero, negative, NaN or
    // longer-than-0.2-second interval leaves the change unboosted. For example, 62.5 / 0.125 = 500
    // doubles the change. The last row shows a negative rotation is boosted by its magnitude and
    // keeps its sign.
    const std::vector<Case> cases {
        { 2.5, std::nullopt, SensitivityLevel::medium, base },
        { 2.5, 0.05, SensitivityLevel::medium, base }, // 50 degrees per second
        { 2.5, 0.0, SensitivityLevel::medium, base }, // no interval, no speed
        { 2.5, -0.01, SensitivityLevel::medium, base },
        { 2.5, 0.2000001, SensitivityLevel::medium, base }, // too long ago to time
        { 2.5, std::numeric_limits<double>::quiet_NaN(), SensitivityLevel::medium, base },
        { 15, 0.125, SensitivityLevel::medium, mapper.volumeDelta(15, SensitivityLevel::medium) }, // 120: factor 1
        { 62.5, 0.125, SensitivityLevel::medium, 2 * mapper.volumeDelta(62.5, SensitivityLevel::medium) }, // 500: 2
        { 2.5, 0.005, SensitivityLevel::medium, 0.015f }, // 500
        { 2.5, 0.001, SensitivityLevel::medium, 0.015f }, // 2500: still 2
        { 100, 0.2, SensitivityLevel::medium, 2 * mapper.volumeDelta(100, SensitivityLevel::medium) }, // 0.2 s is timed
        { -2.5, 0.005, SensitivityLevel::medium, -0.015f },
    };
    for (const Case& c : cases) {
        // An absent interval is printed as -1 in the failure trace.
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees in " << c.elapsed.value_or(-1) << " s");
        EXPECT_EQ(mapper.volumeDelta(c.degrees, c.elapsed, c.level), c.expected);
    }

    // Between the two speeds the smoothstep curve: 250 degrees per second gives a factor of about 1.271.
    EXPECT_NEAR(mapper.volumeDelta(2.5, 0.01, SensitivityLevel::medium), 0.00953f, 0.000005f);
    // At high, 2.5 × 0.003 × 1.45 = 0.010875. With t = (250 − 120) / (500 − 120) ≈ 0.342, the
    // smoothstep 3t² − 2t³ ≈ 0.271. That gives a factor of about 1.271 and a change of about
    // −0.01382.
    EXPECT_NEAR(mapper.volumeDelta(-2.5, 0.01, SensitivityLevel::high), -0.01382f, 0.000005f);
    // The boost depends only on speed magnitude, so reversing the turn exactly negates the result.
    EXPECT_EQ(mapper.volumeDelta(-2.5, 0.01, SensitivityLevel::high), -mapper.volumeDelta(2.5, 0.01, SensitivityLevel::high));
}

TEST(RotationVolumeMapper, NonNumberDegreesMoveNothing)
{
    const RotationVolumeMapper mapper;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN degrees yield zero whether or not an interval is given.
    EXPECT_EQ(mapper.volumeDelta(nan, SensitivityLevel::medium), 0.0f);
    EXPECT_EQ(mapper.volumeDelta(nan, 0.01, SensitivityLevel::medium), 0.0f);
}
