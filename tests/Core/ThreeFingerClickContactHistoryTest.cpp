#include "Core/ThreeFingerClickContactHistory.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace tavirel;

namespace {

using Snapshot = ThreeFingerClickContactHistory::Snapshot;
using Sample = ThreeFingerClickContactHistory::Sample;

} // namespace

TEST(ThreeFingerClickContactHistory, WorkedSequenceWithHeldRepeat)
{
    ThreeFingerClickContactHistory history(0.4);
    history.record(2, 10.00);
    history.record(3, 10.05);
    history.record(3, 10.10);
    history.record(3, 10.20);

    Snapshot s = history.consumeSnapshot(10.25);
    EXPECT_EQ(s.peakFingerCount, 3);
    EXPECT_DOUBLE_EQ(s.validUntil, 10.60);
    EXPECT_TRUE(s.qualifies(10.25));
    EXPECT_EQ(history.samples(), (std::vector<Sample> { { 10.25, 3 } }));
    EXPECT_TRUE(history.isArmedForHeldRepeat());

    history.record(3, 10.30);
    s = history.consumeSnapshot(10.50);
    EXPECT_EQ(s.peakFingerCount, 3);
    EXPECT_DOUBLE_EQ(s.validUntil, 10.70);
    EXPECT_TRUE(s.qualifies(10.50));
    EXPECT_TRUE(history.isArmedForHeldRepeat());

    // The first frame with another count wipes the three-finger past at once.
    history.record(2, 10.55);
    EXPECT_FALSE(history.isArmedForHeldRepeat());
    EXPECT_EQ(history.samples(), (std::vector<Sample> { { 10.55, 2 } }));
    s = history.consumeSnapshot(10.60);
    EXPECT_EQ(s.peakFingerCount, 2);
    EXPECT_FALSE(s.qualifies(10.60));
}

TEST(ThreeFingerClickContactHistory, WindowEdgesAndPeakTimes)
{
    // Binary-exact times, so "exactly a window old" is exact.
    ThreeFingerClickContactHistory history(0.25);
    history.record(3, 10.0);
    history.record(1, 10.25);
    EXPECT_EQ(history.samples().size(), 2u); // exactly a window old stays
    history.record(1, 10.2500001);
    EXPECT_EQ(history.samples().size(), 2u); // now older: pruned
    EXPECT_EQ(history.samples().front(), (Sample { 10.25, 1 }));

    ThreeFingerClickContactHistory edge(0.25);
    edge.record(3, 10.0);
    EXPECT_EQ(edge.snapshot(10.25), (Snapshot { 3, 10.25 })); // a sample at t - window counts
    EXPECT_EQ(edge.snapshot(10.5), (Snapshot { 0, 10.75 })); // none in the window
    EXPECT_EQ(edge.snapshot(9.0), (Snapshot { 3, 10.25 })); // later samples count too
    EXPECT_TRUE(edge.snapshot(10.25).qualifies(10.25)); // at exactly validUntil
    EXPECT_FALSE(edge.snapshot(10.25).qualifies(10.2500001));
    EXPECT_FALSE(edge.snapshot(10.25).qualifies(10.25, 2));

    // Equal peaks: the later time sets validUntil, whatever the order recorded.
    ThreeFingerClickContactHistory peaks(0.25);
    peaks.record(3, 10.125);
    peaks.record(3, 10.0);
    peaks.record(2, 10.1875);
    EXPECT_EQ(peaks.snapshot(10.1875), (Snapshot { 3, 10.375 }));

    // A higher count replaces the peak even when it is older.
    ThreeFingerClickContactHistory higher(0.25);
    higher.record(4, 10.0);
    higher.record(3, 10.125);
    EXPECT_EQ(higher.snapshot(10.125), (Snapshot { 4, 10.25 }));
}

TEST(ThreeFingerClickContactHistory, ConsumingChangesStateOnlyForAThreeFingerClick)
{
    // Not qualifying: nothing changes, not even the armed flag.
    ThreeFingerClickContactHistory armed(0.4);
    armed.record(3, 10.0);
    ASSERT_TRUE(armed.consumeSnapshot(10.1).qualifies(10.1));
    ASSERT_TRUE(armed.isArmedForHeldRepeat());
    const std::vector<Sample> before = armed.samples();
    EXPECT_FALSE(armed.consumeSnapshot(11.0).qualifies(11.0));
    EXPECT_TRUE(armed.isArmedForHeldRepeat());
    EXPECT_EQ(armed.samples(), before);

    // Qualifying with two fingers left down: empty and unarmed, so the next click needs three again.
    ThreeFingerClickContactHistory lifted(0.4);
    lifted.record(3, 10.0);
    lifted.record(2, 10.1);
    EXPECT_TRUE(lifted.consumeSnapshot(10.15).qualifies(10.15));
    EXPECT_TRUE(lifted.samples().empty());
    EXPECT_FALSE(lifted.isArmedForHeldRepeat());
    EXPECT_EQ(lifted.consumeSnapshot(10.2).peakFingerCount, 0);

    lifted.record(3, 11.0);
    lifted.reset();
    EXPECT_TRUE(lifted.samples().empty());
    EXPECT_EQ(lifted.currentFingerCount(), 0);
}

TEST(ThreeFingerClickContactHistory, NonFiniteTimesNeitherPinNorGrowTheList)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ThreeFingerClickContactHistory history(0.4);
    history.record(3, 10.0);
    for (int i = 0; i < 1000; ++i)
        history.record(3, i % 2 ? nan : inf);
    EXPECT_EQ(history.samples().size(), 1u);
    EXPECT_EQ(history.currentFingerCount(), 3);
    // Nothing stuck in the list makes a much later click a three-finger click.
    history.record(2, 20.0);
    EXPECT_FALSE(history.snapshot(20.1).qualifies(20.1));
    EXPECT_FALSE(history.snapshot(nan).qualifies(nan));
}
