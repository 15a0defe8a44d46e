/*
 * Tests the onboarding tour's state: which adjustment notifications and dial ticks count toward
 * each practice, when a practice completes and plays a strong haptic, how malformed notifications
 * are dropped, how setting changes and demo mode affect completion, and how navigation stores
 * steps and plays taps. Each state is built by make() from a start value of step, override flag
 * and demo flag. It also gets a recording haptic performer, a callback that collects stored steps
 * and one that counts finishes. The demo variable is cleared before and after each test, because
 * the state consults it.
 */
#include "Services/OnboardingTourState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace tavirel;
using Practice = OnboardingTourState::Practice;
using Step = OnboardingStep;
using T = ControlTarget;

namespace {

// Records every strength played: strong counts practice successes, subtle counts navigation taps.
struct RecordingPerformer final : HapticFeedbackPerforming {
    void perform(HapticDetent::Strength strength) override { played.push_back(strength); }
    int count(HapticDetent::Strength strength) const
    {
        return static_cast<int>(std::count(played.begin(), played.end(), strength));
    }
    std::vector<HapticDetent::Strength> played;
};

// Builds an adjustment notification with the three keys the state reads: target text, modifier
// flag and percent change.
QVariantMap adjustment(const char* target, bool viaModifier, int delta)
{
    return { { "target", QString::fromLatin1(target) }, { "viaModifier", viaModifier }, { "percentDelta", delta } };
}

class OnboardingTourStateTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("TAVIREL_ONBOARDING_DEMO"); }
    void TearDown() override { unsetenv("TAVIREL_ONBOARDING_DEMO"); }

    OnboardingTourState make(OnboardingTourState::Start start)
    {
        // The callbacks capture the fixture, which outlives every state built inside a test.
        OnboardingTourState state(start, OnboardingHaptics(haptics), [this](Step step) { stored.push_back(step); },
                                  [this] { ++finished; });
        return state;
    }
    int successes() const { return haptics.count(HapticDetent::Strength::strong); }

    RecordingPerformer haptics;
    std::vector<Step> stored;
    int finished = 0;
};

} // namespace

// Which adjustment counts where: the step, the modifier state and the model's targets as they are
// when it arrives.
TEST_F(OnboardingTourStateTest, AdjustmentsCountOnlyOnTheirOwnStep)
{
    struct Row {
        Step step;
        const char* target;
        bool viaModifier;
        T controlTarget, modifierTarget;
        int volumeProgress, modifierProgress;
    };
    // On the volume step, an adjustment made without the modifier counts when its target equals
    // the control target. On the modifier step, an adjustment made with the modifier counts when
    // its target equals the modifier target. No other step counts either kind.
    const Row rows[] = {
        { Step::volume, "volume", false, T::volume, T::brightness, 3, 0 },
        { Step::volume, "brightness", false, T::brightness, T::brightness, 3, 0 },
        { Step::volume, "volume", true, T::volume, T::volume, 0, 0 },      // the modifier held
        { Step::volume, "brightness", false, T::volume, T::brightness, 0, 0 }, // not the main target
        { Step::modifier, "brightness", true, T::volume, T::brightness, 0, 3 },
        { Step::modifier, "volume", true, T::volume, T::brightness, 0, 0 },  // not the modifier target
        { Step::modifier, "brightness", false, T::brightness, T::brightness, 0, 0 }, // no modifier
        { Step::welcome, "volume", false, T::volume, T::brightness, 0, 0 },
        { Step::threeFinger, "brightness", true, T::volume, T::brightness, 0, 0 },
    };
    for (const Row& row : rows) {
        OnboardingTourState state = make({ row.step, false, false });
        // Each row adds 3, below the 8 needed for completion, so no row plays a success.
        state.handleAdjustment(adjustment(row.target, row.viaModifier, 3), row.controlTarget, row.modifierTarget);
        EXPECT_EQ(state.volumeProgress(), row.volumeProgress) << rawValue(row.step) << " " << row.target;
        EXPECT_EQ(state.modifierProgress(), row.modifierProgress) << rawValue(row.step) << " " << row.target;
    }
    EXPECT_EQ(successes(), 0);
}

TEST_F(OnboardingTourStateTest, ThreeThreeTwoCompletesWithOneSuccessTap)
{
    OnboardingTourState state = make({ Step::volume, false, false });
    std::vector<Practice> completed;
    state.setListener({ .practiceCompleted = [&](Practice p) { completed.push_back(p); } });

    state.handleAdjustment(adjustment("volume", false, 3), T::volume, T::brightness);
    state.handleAdjustment(adjustment("volume", false, 3), T::volume, T::brightness);
    EXPECT_FALSE(state.volumeComplete());
    // 3 + 3 + 2 reaches 8 and completes the volume practice, playing one strong tap.
    state.handleAdjustment(adjustment("volume", false, 2), T::volume, T::brightness);
    EXPECT_TRUE(state.volumeComplete());
    EXPECT_EQ(state.volumeProgress(), 8);
    // Once done, nothing more counts and no second tap plays.
    state.handleAdjustment(adjustment("volume", false, 4), T::volume, T::brightness);
    EXPECT_EQ(state.volumeProgress(), 8);
    EXPECT_EQ(successes(), 1);
    EXPECT_EQ(completed, std::vector<Practice> { Practice::volume });
}

// A turn back adds nothing instead of taking points away: a level that starts near the top could
// otherwise never gather eight points.
TEST_F(OnboardingTourStateTest, TurningBackNeverTakesProgressAway)
{
    OnboardingTourState state = make({ Step::modifier, false, false });
    state.handleAdjustment(adjustment("brightness", true, 5), T::volume, T::brightness);
    // The −5 adds nothing, so progress stays 5; the next +3 brings it to 8 and completes the
    // practice.
    state.handleAdjustment(adjustment("brightness", true, -5), T::volume, T::brightness);
    EXPECT_EQ(state.modifierProgress(), 5);
    state.handleAdjustment(adjustment("brightness", true, 3), T::volume, T::brightness);
    EXPECT_TRUE(state.modifierComplete());
}

TEST_F(OnboardingTourStateTest, DialTicksCountOnlyOnTheZeriPageWithTheActionsTarget)
{
    OnboardingTourState state = make({ Step::volume, false, false });
    const QVariantMap tick { { "percentDelta", 10 } };
    // Ticks count only when the target is actions and only on the volume page: the volume-target
    // tick and the −4 add nothing, and +10 jumps to 10 and completes.
    state.handleDialTick(tick, T::volume);
    EXPECT_EQ(state.volumeProgress(), 0);
    state.handleDialTick({ { "percentDelta", -4 } }, T::actions);
    EXPECT_EQ(state.volumeProgress(), 0);
    state.handleDialTick(tick, T::actions);
    EXPECT_TRUE(state.volumeComplete());
    state.handleDialTick(tick, T::actions);
    // Progress stays 10 after the second tick: once a practice is complete, further ticks are
    // ignored.
    EXPECT_EQ(state.volumeProgress(), 10);
    EXPECT_EQ(successes(), 1);

    OnboardingTourState modifierPage = make({ Step::modifier, false, false });
    modifierPage.handleDialTick(tick, T::actions);
    EXPECT_EQ(modifierPage.volumeProgress(), 0);
}

TEST_F(OnboardingTourStateTest, EveryPlayPauseOnTheThreeFingerPagePlaysSuccess)
{
    OnboardingTourState elsewhere = make({ Step::modifier, false, false });
    elsewhere.handlePlayPause();
    EXPECT_FALSE(elsewhere.threeFingerComplete());
    EXPECT_EQ(successes(), 0);

    OnboardingTourState state = make({ Step::threeFinger, false, false });
    // Each play/pause on this page plays a success, even after the practice is already complete,
    // so two calls give two strong taps.
    state.handlePlayPause();
    state.handlePlayPause();
    EXPECT_TRUE(state.threeFingerComplete());
    EXPECT_EQ(successes(), 2);
}

// Dropped: no known target text, no Bool "viaModifier"; a missing or non-integer delta is 0.
TEST_F(OnboardingTourStateTest, MalformedNotificationsAreDropped)
{
    OnboardingTourState state = make({ Step::volume, false, false });
    // Each map is dropped: missing target, numeric target, target in the wrong case, missing
    // modifier flag, integer flag and text flag.
    const QVariantMap dropped[] = {
        { { "viaModifier", false }, { "percentDelta", 9 } },
        { { "target", 1 }, { "viaModifier", false }, { "percentDelta", 9 } },
        { { "target", "Volume" }, { "viaModifier", false }, { "percentDelta", 9 } },
        { { "target", "volume" }, { "percentDelta", 9 } },
        { { "target", "volume" }, { "viaModifier", 0 }, { "percentDelta", 9 } },
        { { "target", "volume" }, { "viaModifier", "false" }, { "percentDelta", 9 } },
    };
    for (const QVariantMap& info : dropped)
        state.handleAdjustment(info, T::volume, T::brightness);
    EXPECT_EQ(state.volumeProgress(), 0);

    // A missing delta, a zero delta, the text "9", the double 9.0 and empty or null dial ticks all
    // add nothing, so only integer deltas count.
    state.handleAdjustment({ { "target", "volume" }, { "viaModifier", false } }, T::volume, T::brightness);
    state.handleAdjustment(adjustment("volume", false, 0) , T::volume, T::brightness);
    state.handleAdjustment({ { "target", "volume" }, { "viaModifier", false }, { "percentDelta", "9" } }, T::volume,
                           T::brightness);
    state.handleAdjustment({ { "target", "volume" }, { "viaModifier", false }, { "percentDelta", 9.0 } }, T::volume,
                           T::brightness);
    state.handleDialTick({ }, T::actions);
    state.handleDialTick({ { "percentDelta", QVariant() } }, T::actions);
    EXPECT_EQ(state.volumeProgress(), 0);
    EXPECT_FALSE(state.volumeComplete());

    // A 64-bit integer delta of 8 is accepted and completes the practice.
    state.handleAdjustment({ { "target", "volume" }, { "viaModifier", false }, { "percentDelta", qlonglong(8) } },
                           T::volume, T::brightness);
    EXPECT_TRUE(state.volumeComplete());
}

TEST_F(OnboardingTourStateTest, SettingChangesResetTheirPracticeOutsideDemoMode)
{
    OnboardingTourState state = make({ Step::modifier, false, false });
    state.handleAdjustment(adjustment("brightness", true, 9), T::volume, T::brightness);
    state.completePractice(Practice::threeFinger);
    state.completePractice(Practice::volume);
    ASSERT_TRUE(state.modifierComplete());

    // A modifier setting change clears that practice's completion and progress; a three-finger
    // activation change clears only that practice.
    state.modifierSettingChanged();
    EXPECT_FALSE(state.modifierComplete());
    EXPECT_EQ(state.modifierProgress(), 0);
    state.threeFingerActivationChanged();
    EXPECT_FALSE(state.threeFingerComplete());
    EXPECT_TRUE(state.volumeComplete()); // nothing resets the zeri practice

    // The demo variable is set only after the state was built and still takes effect, so the reset
    // paths read it at the time of the call.
    setenv("TAVIREL_ONBOARDING_DEMO", "1", 1);
    state.completePractice(Practice::modifier);
    state.modifierSettingChanged();
    state.completePractice(Practice::threeFinger);
    state.threeFingerActivationChanged();
    EXPECT_TRUE(state.modifierComplete());
    EXPECT_TRUE(state.threeFingerComplete());
}

TEST_F(OnboardingTourStateTest, DemoModeCompletesOnlyThePracticeOfTheStartStep)
{
    // A demo start marks only the start step's practice as complete, and does so without any
    // success tap.
    for (Step start : allCases<OnboardingStep>()) {
        OnboardingTourState state = make({ start, false, true });
        EXPECT_EQ(state.volumeComplete(), start == Step::volume);
        EXPECT_EQ(state.modifierComplete(), start == Step::modifier);
        EXPECT_EQ(state.threeFingerComplete(), start == Step::threeFinger);
    }
    EXPECT_EQ(successes(), 0);
}

TEST_F(OnboardingTourStateTest, NavigationStoresTheStepUnlessOverriddenAndTapsOnEveryMove)
{
    OnboardingTourState state = make({ Step::welcome, false, false });
    std::vector<std::pair<Step, double>> moves;
    state.setListener({ .stepChanged = [&](Step step, double direction) { moves.emplace_back(step, direction); } });

    // advance moves welcome to volume, skipTour jumps to complete, and back returns to
    // threeFinger. Each move stores its step, reports a direction of +1 or −1 and plays one subtle
    // tap.
    state.back(); // nothing before the first step: nothing stored, no tap
    EXPECT_TRUE(stored.empty());
    EXPECT_TRUE(haptics.played.empty());
    state.advance();
    state.skipTour();
    state.back();
    EXPECT_EQ(stored, (std::vector<Step> { Step::volume, Step::complete, Step::threeFinger }));
    EXPECT_EQ(moves, (std::vector<std::pair<Step, double>> { { Step::volume, 1 }, { Step::complete, 1 }, { Step::threeFinger, -1 } }));
    EXPECT_EQ(haptics.count(HapticDetent::Strength::subtle), 3);
    // From threeFinger, advance reaches complete without finishing; the next advance calls the
    // finish callback and the step stays complete.
    state.advance();
    EXPECT_EQ(finished, 0);
    state.advance(); // past the last step
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(state.step(), Step::complete);

    // With an overridden start, moves are never stored; advance followed by back returns to
    // modifier.
    OnboardingTourState overridden = make({ Step::modifier, true, false });
    stored.clear();
    overridden.advance();
    overridden.back();
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(overridden.step(), Step::modifier);
}

TEST_F(OnboardingTourStateTest, StartComesFromTheEnvironmentOrTheStoredStep)
{
    // The other step variable is cleared so only TAVIREL_ONBOARDING_STEP can choose the start
    // here.
    unsetenv("TAVIREL_UI_LAB_ONBOARDING_STEP");
    setenv("TAVIREL_ONBOARDING_STEP", "3", 1);
    // A value that selects a step wins over the stored step and marks the start as overridden.
    auto start = OnboardingTourState::Start::fromEnvironment(Step::threeFinger);
    EXPECT_EQ(start.step, Step::modifier);
    EXPECT_TRUE(start.overridden);
    // The value 9 selects nothing, so the stored step is kept and the start is not overridden; the
    // demo variable independently sets demo.
    setenv("TAVIREL_ONBOARDING_STEP", "9", 1);
    setenv("TAVIREL_ONBOARDING_DEMO", "1", 1);
    start = OnboardingTourState::Start::fromEnvironment(Step::threeFinger);
    EXPECT_EQ(start.step, Step::threeFinger);
    EXPECT_FALSE(start.overridden);
    EXPECT_TRUE(start.demo);
    unsetenv("TAVIREL_ONBOARDING_STEP");
}
