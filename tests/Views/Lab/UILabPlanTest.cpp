/*
 * Checks how UILabPlan turns its inputs into a lab window: which surface is shown, how large the
 * window is, when the playback of control targets fires, and how all of these are read from
 * environment variables. The first three tests call the static choosers directly, with one table
 * row per case. The last test sets variables through ScopedEnvironment. Its nested blocks rely on
 * each variable lasting only for its scope, so the second block no longer sees the smoke flag set
 * in the first.
 */
#include "Views/Lab/UILabPlan.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::ScopedEnvironment;

TEST(UILabPlan, SurfacePrecedence)
{
    // The rows rank the inputs. A step outranks the HUD flag, and the HUD flag outranks the
    // renderer flag. With none of them set, the popover is chosen.
    const struct {
        std::optional<OnboardingStep> step;
        bool hud;
        bool appKit;
        UILabSurface surface;
    } rows[] = {
        { OnboardingStep::volume, true, true, UILabSurface::onboarding },
        { OnboardingStep::welcome, false, false, UILabSurface::onboarding },
        { std::nullopt, true, true, UILabSurface::hudPreview },
        { std::nullopt, false, true, UILabSurface::mockup },
        { std::nullopt, false, false, UILabSurface::popover },
    };
    for (const auto& row : rows)
        EXPECT_EQ(UILabPlan::chooseSurface(row.step, row.hud, row.appKit), row.surface);
}

TEST(UILabPlan, WindowSizes)
{
    // Popover and mockup give 460 × 716 whatever the flags in these rows, and the HUD preview is
    // square. Only onboarding varies: 1180 × 820 plain, or 1040 × 780 windowed.
    const struct {
        UILabSurface surface;
        bool windowed;
        bool fullScreen;
        QSize size;
    } rows[] = {
        { UILabSurface::popover, true, true, { 460, 716 } },
        { UILabSurface::mockup, false, false, { 460, 716 } },
        { UILabSurface::hudPreview, false, true, { 460, 460 } },
        { UILabSurface::onboarding, false, false, { 1180, 820 } },
        { UILabSurface::onboarding, true, false, { 1040, 780 } },
        // The full-screen preview decides the size only, also when the tour draws windowed.
        { UILabSurface::onboarding, true, true, { 1728, 1117 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(UILabPlan::windowSizeFor(row.surface, row.windowed, row.fullScreen), row.size);
}

TEST(UILabPlan, PlaybackLandsAtItsTimes)
{
    // Three targets give three changes in the order given. They are spaced 1.1 s apart starting at
    // 0.9 s: 0.9, 2.0 and 3.1.
    const auto changes = UILabPlan::playbackSchedule({ ControlTarget::brightness, ControlTarget::actions, ControlTarget::volume });
    ASSERT_EQ(changes.size(), 3u);
    const double delays[] = { 0.9, 2.0, 3.1 };
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(changes[i].delay, delays[i], 1e-9);
    EXPECT_EQ(changes[1].target, ControlTarget::actions);
    // An empty target list schedules nothing.
    EXPECT_TRUE(UILabPlan::playbackSchedule({ }).empty());
}

// From the environment: the smoke test excludes playback and snapshot; an onboarding step wins and
// makes the window borderless; the renderer must be exactly "appkit".
TEST(UILabPlan, FromTheEnvironment)
{
    // These three variables hold for both blocks below and for the final check.
    const ScopedEnvironment playback("TAVIREL_UI_LAB_TARGET_PLAYBACK", "brightness,actions");
    const ScopedEnvironment snapshot("TAVIREL_UI_LAB_SNAPSHOT", "/tmp/x.png");
    const ScopedEnvironment renderer("TAVIREL_UI_RENDERER", "appkit");
    {
        const ScopedEnvironment smoke("TAVIREL_UI_LAB_SMOKE", "1");
        // With smoke set, playback and snapshot come out empty even though their variables are
        // set. The appkit renderer without a HUD flag or a step gives the framed mockup.
        const UILabPlan plan = UILabPlan::fromEnvironment();
        EXPECT_TRUE(plan.runsSmokeTest);
        EXPECT_TRUE(plan.playback.empty());
        EXPECT_FALSE(plan.snapshotPath);
        EXPECT_EQ(plan.surface, UILabSurface::mockup);
        EXPECT_FALSE(plan.borderless);
    }
    {
        // Without smoke, the step wins over the HUD preview and gives a borderless onboarding
        // surface at 1180 × 820. The snapshot path and both playback targets now come through.
        const ScopedEnvironment step("TAVIREL_UI_LAB_ONBOARDING_STEP", "3");
        const ScopedEnvironment hud("TAVIREL_UI_LAB_HUD_PREVIEW", "1");
        const UILabPlan plan = UILabPlan::fromEnvironment();
        EXPECT_EQ(plan.surface, UILabSurface::onboarding);
        EXPECT_TRUE(plan.borderless);
        EXPECT_EQ(plan.windowSize, QSize(1180, 820));
        EXPECT_EQ(plan.snapshotPath, std::optional<std::string>("/tmp/x.png"));
        EXPECT_EQ(plan.playback.size(), 2u);
    }
    // Here only the outer variables remain, and a differently cased value does not count as
    // appkit, so the popover is chosen.
    const ScopedEnvironment other("TAVIREL_UI_RENDERER", "AppKit");
    EXPECT_EQ(UILabPlan::fromEnvironment().surface, UILabSurface::popover);
}
