// The precision sweep (see tests/support/PrecisionSweep.h): turns at five speeds on pads of four report
// cadences and three noise levels must arrive whole, and scrolls, pinches, spreads and drags not at all.

#include "support/PrecisionSweep.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

using namespace tavirel;
using namespace tavirel::test;

namespace {

std::vector<SweepRecording> sweep(bool rotations)
{
    // The start-up lines of some two hundred replays would drown the report of a failure.
    QLoggingCategory::setFilterRules(QStringLiteral("com.kestrune.tavirel.*.info=false"));
    std::vector<SweepRecording> chosen;
    for (const SweepRecording& r : sweepRecordings())
        if (r.isRotation() == rotations)
            chosen.push_back(r);
    return chosen;
}

} // namespace

TEST(RotationPrecisionReplay, EveryTurnArrivesWholeItsOwnWayAndOnlyFastOnesAreBoosted)
{
    const std::vector<SweepRecording> turns = sweep(true);
    ASSERT_EQ(turns.size(), 4u * 3 * 5 * 2) << "cadences × noises × speeds × directions, in " << sweepFolder();
    for (const SweepRecording& r : turns) {
        SCOPED_TRACE(r.file);
        const SweepOutcome outcome = replaySweepRecording(r);
        ASSERT_GT(outcome.frames, 30);
        EXPECT_GE(outcome.share(r), 0.90);
        EXPECT_LE(outcome.share(r), 1.05);
        EXPECT_EQ(outcome.falseSteps, 0) << "no step against the turn";
        EXPECT_EQ(outcome.actions, 0);
        if (r.speed <= 45) {
            EXPECT_NEAR(outcome.smallestBoost, 1.0, 1e-3) << "a slow turn is never boosted";
            EXPECT_NEAR(outcome.largestBoost, 1.0, 1e-3);
        }
        if (r.speed >= 360) {
            EXPECT_GT(outcome.meanBoost, 1.3) << "a fast turn is";
        }
    }
}

TEST(RotationPrecisionReplay, ScrollsPinchesSpreadsAndDragsMoveNothing)
{
    const std::vector<SweepRecording> others = sweep(false);
    ASSERT_EQ(others.size(), 4u * 3 * 7) << "cadences × noises × (4 scrolls, pinch, spread, drag)";
    for (const SweepRecording& r : others) {
        SCOPED_TRACE(r.file);
        const SweepOutcome outcome = replaySweepRecording(r);
        ASSERT_GT(outcome.frames, 30);
        EXPECT_EQ(outcome.steps, 0);
        EXPECT_EQ(outcome.levelChange, 0.0f);
        EXPECT_EQ(outcome.actions, 0);
    }
}
