/*
 * Feeds a usage recorder adjustments, play-pause presses and actions at chosen instants, then
 * checks the per-day counts it stores and its running interaction total. A step on the same target
 * at most 2.5 seconds after the previous step joins that session. A longer gap or another target
 * opens a new one. A fixed clock gives the local day, so most instants fall on 7 March 2025.
 */
#include "Core/UsageRecorder.h"

#include "support/LocalTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavirel;
using tavirel::test::localInstant;

namespace {

const double noon = localInstant(2025, 3, 7, 12);
const std::string today = "2025-03-07";

// One call to recordAdjustment. at is an offset from noon, so a case can place steps fractions of
// a second apart. viaSecondary marks a step made with the modifier.
struct Step {
    ControlTarget target;
    double delta;
    double at; // seconds after noon
    bool viaSecondary = false;
};

struct SessionCase {
    const char* name;
    std::vector<Step> steps;
    UsageDay expected;
};

// Each case: adjustments recorded in order by a fresh recorder; the day they leave behind.
TEST(UsageRecorder, GroupsAdjustmentsIntoSessions)
{
    using enum ControlTarget;
    // Day members are volumeSessions, brightnessSessions, volume percent, brightness percent,
    // play-pause, actions and secondarySessions. Four steps 2 s apart span 6 s yet stay one
    // session, because each gap is measured from the step before. A negative gap (10 s, then 0 s)
    // continues the session. In the secondary case, the first two steps share one session opened
    // via the modifier; the third, 4 s later, opens an unmarked one, giving 2 sessions and 1
    // secondary. The NaN step opens the session, the infinite one adds nothing, and only 2 percent
    // is kept.
    const SessionCase cases[] = {
        { "steps 2.0 s apart are one session", { { volume, 5, 0 }, { volume, 5, 2.0 } }, { 1, 0, 10, 0, 0, 0, 0 } },
        { "steps exactly 2.5 s apart are one session", { { volume, 5, 0 }, { volume, 5, 2.5 } }, { 1, 0, 10, 0, 0, 0, 0 } },
        { "steps 2.6 s apart are two", { { volume, 5, 0 }, { volume, 5, 2.6 } }, { 2, 0, 10, 0, 0, 0, 0 } },
        { "the gap runs from the previous step", { { volume, 1, 0 }, { volume, 1, 2 }, { volume, 1, 4 }, { volume, 1, 6 } },
            { 1, 0, 4, 0, 0, 0, 0 } },
        { "a change of target starts a session each time", { { volume, 1, 0 }, { brightness, 1, 0.1 }, { volume, 1, 0.2 } },
            { 2, 1, 2, 1, 0, 0, 0 } },
        { "a clock that moved back continues", { { volume, 1, 10 }, { volume, 1, 0 } }, { 1, 0, 2, 0, 0, 0, 0 } },
        { "negative changes add their magnitude", { { brightness, -7.5, 0 }, { brightness, 2.5, 1 } }, { 0, 1, 0, 10, 0, 0, 0 } },
        { "a zero change still opens a session", { { volume, 0, 0 } }, { 1, 0, 0, 0, 0, 0, 0 } },
        { "a new session chosen by the modifier counts as secondary",
            { { volume, 1, 0, true }, { volume, 1, 1, true }, { volume, 1, 5, false } }, { 2, 0, 3, 0, 0, 0, 1 } },
        { "actions neither count nor break a session", { { volume, 1, 0 }, { actions, 1, 1 }, { volume, 1, 2 } },
            { 1, 0, 2, 0, 0, 0, 0 } },
        { "a change that is not a number counts its session only",
            { { volume, std::nan(""), 0 }, { volume, std::numeric_limits<double>::infinity(), 1 }, { volume, 2, 2 } },
            { 1, 0, 2, 0, 0, 0, 0 } },
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh clock and recorder, so no session carries over from the previous
        // case.
        const FixedClock clock(noon);
        UsageRecorder recorder(UsageStats {}, clock);
        for (const Step& step : c.steps)
            recorder.recordAdjustment(step.target, step.delta, step.viaSecondary, noon + step.at);
        EXPECT_EQ(recorder.stats().day(noon, clock), c.expected);
        // With no play-pause or action recorded, the total is just the session count.
        EXPECT_EQ(recorder.totalInteractions(), c.expected.adjustmentSessions());
        // Encoding fails on non-finite percents, so success shows that the NaN and infinite
        // changes never reached the stored day.
        EXPECT_TRUE(recorder.stats().encode(UsageStats::Layout::compact).has_value());
    }
}

TEST(UsageRecorder, ActionsAloneLeaveNoTrace)
{
    const FixedClock clock(noon);
    UsageRecorder recorder(UsageStats {}, clock);
    // An actions step creates no day entry at all, not even an empty one.
    recorder.recordAdjustment(ControlTarget::actions, 40, true);
    EXPECT_TRUE(recorder.stats().days.empty());
    EXPECT_EQ(recorder.totalInteractions(), 0);
}

TEST(UsageRecorder, PlayPauseAndActionsCountWithoutEndingASession)
{
    FixedClock clock(noon);
    UsageRecorder recorder(UsageStats {}, clock);
    recorder.recordAdjustment(ControlTarget::volume, 3, false);
    clock.advance(1);
    recorder.recordPlayPause();
    recorder.recordAction();
    clock.advance(1);
    // The clock is now 2 s past the first step, inside the gap, so the play-pause and action
    // between the two steps leave a single session. The total is 1 session + 1 play-pause + 1
    // action = 3.
    recorder.recordAdjustment(ControlTarget::volume, 3, false);
    EXPECT_EQ(recorder.stats().days.at(today), (UsageDay { 1, 0, 6, 0, 1, 1, 0 }));
    EXPECT_EQ(recorder.totalInteractions(), 3);
}

// A turn that runs past midnight adds its later percent to the new day without a session there.
TEST(UsageRecorder, SessionAcrossMidnight)
{
    // Instant 0 with an offset of 3600 s. The steps below carry their own instants, two seconds
    // apart across local midnight.
    const FixedClock clock(0, 3600);
    UsageRecorder recorder(UsageStats {}, clock);
    recorder.recordAdjustment(ControlTarget::volume, 4, false, localInstant(2025, 3, 7, 23, 59, 59, 3600));
    recorder.recordAdjustment(ControlTarget::volume, 6, false, localInstant(2025, 3, 8, 0, 0, 1, 3600));
    // The session counts once, on the day it opened. The 8th gets only the 6 percent, and the
    // total stays 1.
    EXPECT_EQ(recorder.stats().days.at("2025-03-07"), (UsageDay { 1, 0, 4, 0, 0, 0, 0 }));
    EXPECT_EQ(recorder.stats().days.at("2025-03-08"), (UsageDay { 0, 0, 6, 0, 0, 0, 0 }));
    EXPECT_EQ(recorder.totalInteractions(), 1);
}

TEST(UsageRecorder, StartsFromTheRecordAndResets)
{
    UsageStats stats;
    stats.days["2025-03-01"] = { 2, 1, 10, 0, 3, 4, 1 };
    const FixedClock clock(noon);
    UsageRecorder recorder(stats, clock);
    // 2 + 1 sessions, 3 play-pauses and 4 actions make 10. secondarySessions adds nothing, because
    // those sessions are already among the volume and brightness ones.
    EXPECT_EQ(recorder.totalInteractions(), 10);
    EXPECT_EQ(recorder.stats(), stats);

    recorder.recordAdjustment(ControlTarget::volume, 1, false, noon);
    EXPECT_EQ(recorder.totalInteractions(), 11);

    recorder.reset();
    EXPECT_EQ(recorder.stats(), UsageStats {});
    EXPECT_EQ(recorder.totalInteractions(), 0);
    // Session memory is gone too: the next step opens a session although it follows closely.
    recorder.recordAdjustment(ControlTarget::volume, 1, false, noon + 1);
    EXPECT_EQ(recorder.stats().days.at(today).volumeSessions, 1);
    EXPECT_EQ(recorder.totalInteractions(), 1);
}

} // namespace
