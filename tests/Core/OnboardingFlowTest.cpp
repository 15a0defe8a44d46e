/*
 * Tests the pure rules behind onboarding: the order of its steps and their raw values, and which
 * dial targets practice uses. It also covers which permissions each three-finger action needs, how
 * the layout scales and where the window is placed. Finally it checks the start-step and demo
 * switches read from environment variables. Each policy is called as a static function on plain
 * values, so the cases run as tables.
 */
#include "Core/OnboardingControlChoicePolicy.h"
#include "Core/OnboardingFlow.h"
#include "Core/OnboardingLayoutScale.h"
#include "Core/OnboardingPermissionPolicy.h"
#include "Core/OnboardingPracticePolicy.h"
#include "Core/OnboardingVisualConfiguration.h"
#include "Core/OnboardingWindowGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tavirel;

TEST(OnboardingFlow, StepsFollowEachOtherByRawValueAndStopAtBothEnds)
{
    using S = OnboardingStep;
    // Steps are ordered by raw value; next and previous give no step past either end rather than
    // wrapping around.
    EXPECT_EQ(OnboardingFlow::next(S::welcome), S::volume);
    EXPECT_EQ(OnboardingFlow::next(S::threeFinger), S::complete);
    EXPECT_EQ(OnboardingFlow::next(S::complete), std::nullopt);
    EXPECT_EQ(OnboardingFlow::previous(S::complete), S::threeFinger);
    EXPECT_EQ(OnboardingFlow::previous(S::welcome), std::nullopt);
    EXPECT_EQ(OnboardingFlow::welcomeSkipDestination, S::complete);

    // Raw values 0 and 6 lie just outside the five steps and are refused, as is a negative one.
    for (long long raw : { 0LL, 6LL, -1LL })
        EXPECT_EQ(onboardingStepFromRawValue(raw), std::nullopt) << raw;
    for (OnboardingStep step : allCases<OnboardingStep>())
        EXPECT_EQ(onboardingStepFromRawValue(rawValue(step)), step);
    EXPECT_EQ(onboardingStepCount, 5);
}

TEST(OnboardingFlow, PracticeNeverDrivesActionsAndNeverLosesPoints)
{
    using T = ControlTarget;
    // The actions target is never practised: the primary dial uses volume in its place and the
    // modifier dial uses brightness, while other targets pass through unchanged.
    EXPECT_EQ(OnboardingControlChoicePolicy::primaryTarget(T::actions), T::volume);
    EXPECT_EQ(OnboardingControlChoicePolicy::primaryTarget(T::brightness), T::brightness);
    EXPECT_EQ(OnboardingControlChoicePolicy::modifierTarget(T::actions), T::brightness);
    EXPECT_EQ(OnboardingControlChoicePolicy::modifierTarget(T::volume), T::volume);
    EXPECT_EQ(OnboardingControlChoicePolicy::availableTargets, (std::array { T::volume, T::brightness }));

    // Progress only moves up: a negative delta leaves 5 as it is, and a positive one is added.
    EXPECT_EQ(OnboardingPracticePolicy::updatedProgress(5, -3), 5);
    EXPECT_EQ(OnboardingPracticePolicy::updatedProgress(5, 3), 8);
    // A dial tick counts on the volume step only when the chosen target is actions, and an actions
    // tick does not count on the modifier step.
    EXPECT_TRUE(OnboardingPracticePolicy::acceptsDialTick(OnboardingStep::volume, T::actions));
    EXPECT_FALSE(OnboardingPracticePolicy::acceptsDialTick(OnboardingStep::volume, T::volume));
    EXPECT_FALSE(OnboardingPracticePolicy::acceptsDialTick(OnboardingStep::modifier, T::actions));
}

TEST(OnboardingFlow, PermissionsEachThreeFingerActionNeeds)
{
    using A = ThreeFingerAction;
    struct Row {
        A action;
        bool accessibility;
    };
    for (const Row& row : { Row { A::playPause, true }, Row { A::none, false }, Row { A::previousTab, true },
             Row { A::nextTab, true }, Row { A::lockComputer, false }, Row { A::customShortcut, true } }) {
        // Input Monitoring is the first argument to isReady and Accessibility the second, as the
        // three checks below show.
        EXPECT_EQ(OnboardingPermissionPolicy::requiresAccessibility(row.action), row.accessibility)
            << storedName(row.action);
        // Input Monitoring is needed by every action; Accessibility only by those that need it.
        EXPECT_FALSE(OnboardingPermissionPolicy::isReady(false, true, row.action));
        EXPECT_EQ(OnboardingPermissionPolicy::isReady(true, false, row.action), !row.accessibility);
        EXPECT_TRUE(OnboardingPermissionPolicy::isReady(true, true, row.action));
    }
}

TEST(OnboardingLayoutScale, CanvasShrinksToTheSmallerRatioAndIsNeverEnlarged)
{
    struct Row {
        double width, height, scale;
    };
    // The reference canvas is 1180 by 820, so the scale is the smaller of width / 1180 and height
    // / 820, capped at 1 and floored at 0; 1040 x 780 gives 1040 / 1180, about 0.88, set by the
    // width.
    for (const Row& row : { Row { 590, 410, 0.5 }, Row { 2360, 1640, 1.0 }, Row { 1180, 410, 0.5 },
             Row { 1180, 820, 1.0 }, Row { 0, 820, 0.0 }, Row { -50, 820, 0.0 }, Row { 1040, 780, 1040.0 / 1180 } })
        EXPECT_DOUBLE_EQ(OnboardingLayoutScale::scale(row.width, row.height), row.scale)
            << row.width << " x " << row.height;
}

TEST(OnboardingWindowGeometry, WindowedFrameIsCentredAndKeepsClearOfTheEdges)
{
    using P = OnboardingWindowPresentation;
    struct Row {
        ScreenRect area, windowed;
    };
    for (const Row& row : {
             // The windowed frame is at most 1040 x 780, keeps 24 from each edge and is centred in
             // the area. For example, (1440 - 1040) / 2 = 200 and (875 - 780) / 2 = 47.5. A 1000 x
             // 700 area shrinks the frame to 952 x 652, a 40 x 40 area gives an empty frame at its
             // middle, and an area starting at x = 1440 adds its own origin.
             Row { { 0, 0, 1440, 875 }, { 200, 47.5, 1040, 780 } },
             Row { { 0, 0, 1000, 700 }, { 24, 24, 952, 652 } },
             Row { { 0, 0, 40, 40 }, { 20, 20, 0, 0 } },
             Row { { 1440, 25, 1920, 1055 }, { 1880, 162.5, 1040, 780 } },
         }) {
        EXPECT_EQ(OnboardingWindowGeometry::frame(P::windowed, row.area), row.windowed);
        EXPECT_EQ(OnboardingWindowGeometry::frame(P::fullScreen, row.area), row.area);
    }
    // The permission source is a 32 x 32 square at the frame's centre: 200 + 520 - 16 = 704 and
    // 47.5 + 390 - 16 = 421.5.
    EXPECT_EQ(OnboardingWindowGeometry::permissionSourceFrame({ 200, 47.5, 1040, 780 }),
              (ScreenRect { 704, 421.5, 32, 32 }));
}

// The variables are read at every call; a present but invalid first one hides the second.
TEST(OnboardingVisualConfiguration, StartStepOverrideTable)
{
    struct Row {
        const char* step;
        const char* labStep;
        std::optional<OnboardingStep> expected;
    };
    using S = OnboardingStep;
    // The lab variable is read only when the first variable is unset. A value must be digits
    // alone, with at most one leading plus sign, naming a step; spaces, decimals, zero, a minus
    // sign and overflowing numbers all give no override.
    const Row rows[] = {
        { nullptr, nullptr, std::nullopt },
        { "3", nullptr, S::modifier },
        { "+5", nullptr, S::complete },
        { "1", "4", S::welcome },
        { nullptr, "4", S::threeFinger },
        { "9", "4", std::nullopt },
        { "two", "4", std::nullopt },
        { "", "4", std::nullopt },
        { " 3", nullptr, std::nullopt },
        { "3.0", nullptr, std::nullopt },
        { "0", nullptr, std::nullopt },
        { "-1", nullptr, std::nullopt },
        { "+-3", nullptr, std::nullopt },
        { "99999999999999999999", nullptr, std::nullopt },
    };
    for (const Row& row : rows) {
        row.step ? setenv("TAVIREL_ONBOARDING_STEP", row.step, 1) : unsetenv("TAVIREL_ONBOARDING_STEP");
        row.labStep ? setenv("TAVIREL_UI_LAB_ONBOARDING_STEP", row.labStep, 1)
                    : unsetenv("TAVIREL_UI_LAB_ONBOARDING_STEP");
        EXPECT_EQ(OnboardingVisualConfiguration::initialStepOverride(), row.expected)
            << (row.step ? row.step : "(unset)") << " / " << (row.labStep ? row.labStep : "(unset)");
    }
    // Both variables are cleared so that later tests start from an unset environment.
    unsetenv("TAVIREL_ONBOARDING_STEP");
    unsetenv("TAVIREL_UI_LAB_ONBOARDING_STEP");

    // Demo mode needs the value to be exactly 1; 01, true and an empty string do not count.
    for (const char* value : { "0", "true", "01", "" }) {
        setenv("TAVIREL_ONBOARDING_DEMO", value, 1);
        EXPECT_FALSE(OnboardingVisualConfiguration::isDemo()) << value;
    }
    setenv("TAVIREL_ONBOARDING_DEMO", "1", 1);
    EXPECT_TRUE(OnboardingVisualConfiguration::isDemo());
    unsetenv("TAVIREL_ONBOARDING_DEMO");
    EXPECT_FALSE(OnboardingVisualConfiguration::isDemo());
}
