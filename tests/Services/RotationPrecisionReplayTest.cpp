// The precision sweep (see tests/support/PrecisionSweep.h): turns at five speeds on pads of four report
// cadences and three noise levels must arrive whole, whether both fingers turn about their middle or one
// rests while the other circles it, and scrolls, pinches, spreads and drags must not arrive at all.

#include "support/PrecisionSweep.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <functional>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// The start-up lines of some hundreds of replays would drown the report of a failure. The rule is the
// process's, so it is lifted again when the test ends: the tests that run after it in the same
// process read those lines.
class RotationPrecisionReplay : public ::testing::Test {
protected:
    void SetUp() override { QLoggingCategory::setFilterRules(QStringLiteral("com.kestrune.tavirel.*.info=false")); }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

std::vector<SweepRecording> sweep(const std::function<bool(const SweepRecording&)>& wanted)
{
    std::vector<SweepRecording> chosen;
    for (const SweepRecording& r : sweepRecordings())
        if (wanted(r))
            chosen.push_back(r);
    return chosen;
}

// A turn delivers 90…105 % of itself, every step its own way, and no action.
void expectWholeTurn(const SweepRecording& r, const SweepOutcome& outcome)
{
    ASSERT_GT(outcome.frames, 30);
    EXPECT_GE(outcome.share(r), 0.90);
    EXPECT_LE(outcome.share(r), 1.05);
    EXPECT_EQ(outcome.falseSteps, 0) << "no step against the turn";
    EXPECT_EQ(outcome.actions, 0);
}

} // namespace

TEST_F(RotationPrecisionReplay, EveryTurnArrivesWholeItsOwnWayAndOnlyFastOnesAreBoosted)
{
    const std::vector<SweepRecording> turns = sweep([](const SweepRecording& r) { return r.isRotation(); });
    ASSERT_EQ(turns.size(), 4u * 3 * 5 * 2) << "cadences × noises × speeds × directions, in " << sweepFolder();
    for (const SweepRecording& r : turns) {
        SCOPED_TRACE(r.file);
        const SweepOutcome outcome = replaySweepRecording(r);
        expectWholeTurn(r, outcome);
        if (r.speed <= 45) {
            EXPECT_NEAR(outcome.smallestBoost, 1.0, 1e-3) << "a slow turn is never boosted";
            EXPECT_NEAR(outcome.largestBoost, 1.0, 1e-3);
        }
        if (r.speed >= 360) {
            EXPECT_GT(outcome.meanBoost, 1.3) << "a fast turn is";
        }
    }
}

// A resting finger moves the pair's middle along an arc; that is a turn, not the pad's jitter. The bench
// replays every pivot; here each radius meets every cadence, noise, speed and direction once, radius and
// cadence turning together, which keeps the replay short under the sanitizers.
TEST_F(RotationPrecisionReplay, ATurnAboutOneRestingFingerArrivesWhole)
{
    const std::vector<SweepRecording> all = sweep([](const SweepRecording& r) { return r.isPivot(); });
    ASSERT_EQ(all.size(), 4u * 3 * 3 * 5 * 2) << "cadences × noises × radii × speeds × directions";
    const auto chosen = [](const SweepRecording& r) {
        const double radius = r.cadenceMs < 7.5 ? 10 : r.cadenceMs < 9 ? 15 : r.cadenceMs < 11 ? 25 : 10;
        return r.isPivot() && r.radiusMm == radius;
    };
    const std::vector<SweepRecording> pivots = sweep(chosen);
    ASSERT_EQ(pivots.size(), 4u * 3 * 5 * 2);
    for (const SweepRecording& r : pivots) {
        SCOPED_TRACE(r.file);
        expectWholeTurn(r, replaySweepRecording(r));
    }
}

TEST_F(RotationPrecisionReplay, ScrollsPinchesSpreadsAndDragsMoveNothing)
{
    const std::vector<SweepRecording> others = sweep([](const SweepRecording& r) { return !r.isTurn(); });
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
