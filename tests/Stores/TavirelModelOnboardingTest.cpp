/*
 * Tests when the model shows the onboarding tour, how it reads and writes the stored step, and
 * what showing, closing, completing and replaying the tour do to the stored defaults, gesture
 * enabling and the HUD. Each test seeds a ModelRig's defaults before make(), calls the onboarding
 * methods, and checks the store and the emitted signals. A small RAII helper sets or clears the
 * force environment variable for one case.
 */
#include "Stores/TavirelModel.h"

#include "support/ModelRig.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// Clearing the variable on destruction keeps a forced case from leaking into the next case or
// test.
struct ForceOnboarding {
    explicit ForceOnboarding(const char* value)
    {
        if (value)
            qputenv("TAVIREL_FORCE_ONBOARDING", value);
        else
            qunsetenv("TAVIREL_FORCE_ONBOARDING");
    }
    ~ForceOnboarding() { qunsetenv("TAVIREL_FORCE_ONBOARDING"); }
};

TEST(TavirelModelOnboarding, TheTourShowsAtLaunchUntilCompletedOrWhenForcedByExactlyOne)
{
    // Only the exact text "1" forces the tour. The values "true", "01" and an empty string do not,
    // and "0" does not suppress a tour that is not yet completed.
    const struct {
        bool completed;
        const char* force;
        bool shows;
    } cases[] = {
        { false, nullptr, true },
        { true, nullptr, false },
        { true, "1", true },
        { true, "true", false },
        { true, "01", false },
        { true, "", false },
        { false, "0", true },
    };
    for (const auto& c : cases) {
        // Declared before the rig, so the variable is set before the model is made and unset only
        // after the rig is torn down.
        ForceOnboarding force(c.force);
        ModelRig rig;
        if (c.completed)
            rig.defaults.values.setBool("hasCompletedOnboarding", true);
        TavirelModel& model = rig.make();
        EXPECT_FALSE(model.showOnboarding());
        model.presentOnboardingIfNeeded();
        EXPECT_EQ(model.showOnboarding(), c.shows) << c.completed << (c.force ? c.force : "unset");
    }
}

TEST(TavirelModelOnboarding, TheStoredStepReadsOnlyAsAStepsRawValue)
{
    // Integers such as 0 and 6, and a string or double holding a number, all read as welcome.
    const struct {
        std::optional<DefaultsValue> stored;
        OnboardingStep step;
    } cases[] = {
        { std::nullopt, OnboardingStep::welcome },
        { DefaultsValue(int64_t(3)), OnboardingStep::modifier },
        { DefaultsValue(int64_t(5)), OnboardingStep::complete },
        { DefaultsValue(int64_t(0)), OnboardingStep::welcome },
        { DefaultsValue(int64_t(6)), OnboardingStep::welcome },
        { DefaultsValue(QString("2")), OnboardingStep::welcome },
        { DefaultsValue(2.0), OnboardingStep::welcome },
    };
    for (const auto& c : cases) {
        ModelRig rig;
        if (c.stored)
            rig.defaults.values.setValue("onboardingStep", *c.stored);
        EXPECT_EQ(rig.make().onboardingStep(), c.step);
    }
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.persistOnboardingStep(OnboardingStep::threeFinger);
    // threeFinger is stored as 4, and the next read goes back to the store rather than to a cached
    // step.
    EXPECT_EQ(rig.defaults.values.integerValue("onboardingStep"), 4);
    EXPECT_EQ(model.onboardingStep(), OnboardingStep::threeFinger) << "read afresh from the store";
}

TEST(TavirelModelOnboarding, ShowingTheTourSwitchesGesturesOnAndHidesTheHUD)
{
    ModelRig rig;
    rig.defaults.values.setBool("isEnabled", false);
    TavirelModel& model = rig.make();
    model.gestureMonitor()->onVolumeChanged(OverlaySnapshot(ControlTarget::volume, 0.4f, false, 0));
    ASSERT_TRUE(rig.hud->isVisible());

    QStringList order;
    // Both signals append to one list, so the test can check that enabling is emitted first and
    // that the HUD is already hidden when the tour flag changes.
    QObject::connect(&model, &TavirelModel::isEnabledChanged, [&](bool on) { order << QStringLiteral("enabled %1").arg(on); });
    QObject::connect(&model, &TavirelModel::showOnboardingChanged, [&](bool on) {
        order << QStringLiteral("tour %1 hud %2").arg(on).arg(rig.hud->isVisible());
    });
    model.presentOnboardingIfNeeded();
    EXPECT_EQ(order, QStringList({ "enabled 1", "tour 1 hud 0" }));
    EXPECT_EQ(rig.defaults.values.boolValue("isEnabled"), true);

    // Already on: not assigned again; the tour flag is assigned every time.
    order.clear();
    model.replayOnboarding();
    EXPECT_EQ(order, QStringList({ "tour 1 hud 0" }));

    // Closing the tour leaves a hidden HUD hidden until the next change shows it.
    const int hides = rig.hud->hideCount();
    // Closing the tour neither calls hide again nor shows the HUD.
    model.setShowOnboarding(false);
    EXPECT_EQ(rig.hud->hideCount(), hides);
    EXPECT_FALSE(rig.hud->isVisible());
}

TEST(TavirelModelOnboarding, CompletingAndReplayingMoveTheStoredState)
{
    ModelRig rig;
    TavirelModel& model = rig.make();
    model.presentOnboardingIfNeeded();
    model.persistOnboardingStep(OnboardingStep::volume);
    model.completeOnboarding();
    EXPECT_FALSE(model.showOnboarding());
    EXPECT_EQ(rig.defaults.values.boolValue("hasCompletedOnboarding"), true);
    // Completing the tour removes the stored step, so the step reads as welcome again.
    EXPECT_FALSE(rig.defaults.values.contains("onboardingStep"));
    EXPECT_EQ(model.onboardingStep(), OnboardingStep::welcome);

    // The next launch shows no tour.
    {
        ModelRig next;
        next.defaults.values = rig.defaults.values;
        TavirelModel& again = next.make();
        again.presentOnboardingIfNeeded();
        EXPECT_FALSE(again.showOnboarding());
    }

    model.persistOnboardingStep(OnboardingStep::modifier);
    model.replayOnboarding();
    EXPECT_TRUE(model.showOnboarding());
    // Replaying rewrites the stored step to 1 over the modifier step saved just before.
    EXPECT_EQ(rig.defaults.values.integerValue("onboardingStep"), 1);
    EXPECT_EQ(rig.defaults.values.boolValue("hasCompletedOnboarding"), true) << "replaying keeps the completion";
}

} // namespace
