#include "Core/HapticDetentTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace tavirel;

namespace {

using Strength = HapticDetent::Strength;

struct Change {
    float from;
    float to;
    std::optional<HapticDetent> detent;
    std::optional<int> suppressedAfter;
};

HapticDetent subtle(int step) { return { static_cast<float>(step) / 10.0f, Strength::subtle }; }
HapticDetent strong(int step) { return { static_cast<float>(step) / 10.0f, Strength::strong }; }

void play(HapticDetentTracker& tracker, const std::vector<Change>& changes)
{
    for (const Change& c : changes) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_EQ(tracker.feedback(c.from, c.to), c.detent);
        EXPECT_EQ(tracker.suppressedStep(), c.suppressedAfter);
    }
}

} // namespace

TEST(HapticDetentTracker, WorkedSequenceSuppressesAndReArms)
{
    HapticDetentTracker tracker;
    play(tracker, {
        { 0.28f, 0.31f, subtle(3), 3 },
        { 0.31f, 0.29f, std::nullopt, 3 }, // 0.01 from the detent: still silent
        { 0.29f, 0.32f, std::nullopt, 3 },
        { 0.32f, 0.34f, std::nullopt, 3 }, // crosses nothing
        { 0.34f, 0.26f, subtle(3), 3 }, // started 0.04 away: re-armed
        { 0.26f, 0.55f, subtle(5), 5 }, // 3, 4 and 5 crossed: the one nearest 0.55
        { 0.55f, 1.0f, strong(10), 10 }, // an end wins over the nearest
        { 1.0f, 1.0f, std::nullopt, 10 },
        { 1.0f, 0.98f, std::nullopt, 10 },
        { 0.98f, 1.0f, std::nullopt, 10 }, // only 0.02 away: pushing on at the end stays quiet
        { 0.96f, 1.0f, strong(10), 10 },
        { 0.33f, 0.33f, std::nullopt, std::nullopt }, // 0.03 and more re-arms even without a detent
    });

    // The re-arm distance is inclusive: 0.03 from the bottom end is the one exact case in floats.
    HapticDetentTracker bottom;
    play(bottom, {
        { 0.1f, 0.0f, strong(0), 0 },
        { std::nextafter(0.03f, 0.0f), 0.0f, std::nullopt, 0 },
        { 0.03f, 0.0f, strong(0), 0 },
    });
}

TEST(HapticDetentTracker, PlaysTheStepReachedOrCrossedNeverTheOneLeft)
{
    struct Case {
        float from;
        float to;
        std::optional<HapticDetent> detent;
    };
    const std::vector<Case> cases {
        { 0.3f, 0.35f, std::nullopt }, // leaving a step
        { 0.3f, 0.25f, std::nullopt },
        { 0.25f, 0.3f, subtle(3) }, // arriving on it from either side
        { 0.35f, 0.3f, subtle(3) },
        { 0.5f, 0.5f, std::nullopt },
        { 0.12f, 0.78f, subtle(7) }, // a jump plays the last step reached
        { 0.78f, 0.12f, subtle(2) },
        { 0.0f, 1.0f, strong(10) }, // 0 was left, 10 reached
        { 1.0f, 0.0f, strong(0) },
        { 0.05f, 0.95f, subtle(9) },
        { 0.95f, 1.2f, strong(10) }, // clamped first
        { 0.1f, -0.3f, strong(0) },
        { -1.0f, -0.5f, std::nullopt }, // both below the scale: unchanged at 0
        { 2.0f, 0.95f, std::nullopt }, // from 1: leaves 10, reaches nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        HapticDetentTracker tracker;
        EXPECT_EQ(tracker.feedback(c.from, c.to), c.detent);
    }
}

TEST(HapticDetentTracker, NonNumberLevelsPlayNothingAndKeepTheSuppression)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HapticDetentTracker tracker;
    ASSERT_EQ(tracker.feedback(0.28f, 0.3f), subtle(3));
    EXPECT_EQ(tracker.feedback(nan, 0.5f), std::nullopt);
    EXPECT_EQ(tracker.feedback(0.3f, nan), std::nullopt);
    EXPECT_EQ(tracker.suppressedStep(), 3);
}
