/*
 * Tests OverlayWindowController against a virtual scheduler, in-memory screens and in-memory
 * accessibility options, so that timers, placement and redraw decisions are checked without a
 * display or real time. Fixture builds these services and hands the controller closures that read
 * its own `options` and `glass` fields, so a test can change either between calls and the
 * controller sees the new value on its next read. Tests drive show, hide, setPosition and
 * setAppearance and advance virtual time. They then check the controller's render and appear
 * counters, the scheduler's pending count and the panel geometry.
 */
#include "Views/HUD/OverlayWindowController.h"

#include "Platform/Log/Log.h"

#include <QAccessible>
#include <QCoreApplication>

#include <gtest/gtest.h>
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
#include "Platform/Display/MemoryScreens.h"
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

namespace {

// Two screens side by side; the panel bar takes 25 points off the top of the first.
const ScreenFrames laptop { QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875) };
// The external screen has no bar: its visible frame is its whole frame.
const ScreenFrames external { QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1080) };

struct Fixture {
    VirtualScheduler scheduler;
    // The pointer starts at (200, 200), which lies on the laptop screen, so placement starts
    // there.
    MemoryScreens screens { { laptop, external }, QPoint(200, 200) };
    MemoryAccessibilityOptions notifier;
    AccessibilityDisplayOptions options;
    // Glass preference read by the controller through the second closure.
    bool glass = true;
    // Declared last, so it is constructed after the scheduler, screens, notifier and fields its
    // closures capture, and destroyed before them.
    OverlayWindowController controller {
        scheduler, screens, &notifier, [this] { return options; }, [this] { return glass; }, [] { return true; }
    };

    OverlaySnapshot volume(float level, bool muted = false, double rotation = 0) const
    {
        return OverlaySnapshot(ControlTarget::volume, level, muted, rotation);
    }
    // Valid only after a show has built the panel; before that panel() returns null.
    QRect panelGeometry() const { return controller.panel()->geometry(); }
    // The HUD square inside the panel, in desktop coordinates.
    QRect hudSquare() const { return OverlayWindowController::hudSquareInPanel().translated(panelGeometry().topLeft()); }
};

} // namespace

TEST(OverlayWindowControllerTest, FirstShowBuildsPlacesAnimatesAndArmsOneTimer)
{
    Fixture f;
    EXPECT_EQ(f.controller.panel(), nullptr);
    f.controller.show(f.volume(0.5f));
    ASSERT_NE(f.controller.panel(), nullptr);
    EXPECT_TRUE(f.controller.isVisible());
    EXPECT_EQ(f.controller.renderCount(), 1);
    EXPECT_EQ(f.controller.appearCount(), 1);
    EXPECT_EQ(f.controller.lastVisualKey(), OverlayWindowController::VisualKey(f.volume(0.5f)));
    EXPECT_TRUE(f.controller.isHideTimerScheduled());
    EXPECT_EQ(f.controller.hostingView()->accessibleName(), QStringLiteral("Volume 50 percent"));
    // Bottom centre of the visible frame, the HUD's lower edge 96 points above the visible bottom.
    EXPECT_EQ(f.panelGeometry().size(), QSize(268, 268));
    // 610 = (1440 − 220) / 2 and 584 = 900 − 96 − 220; the 268-point panel adds a 24-point margin
    // around the 220-point HUD.
    EXPECT_EQ(f.hudSquare(), QRect(610, 900 - 96 - 220, 220, 220));
}

TEST(OverlayWindowControllerTest, AppearAnimationScalesAndFadesInOverAThirdOfASecond)
{
    Fixture f;
    f.controller.show(f.volume(0.5f));
    OverlayPanel* panel = f.controller.panel();
    // Starting values, before any virtual time has passed.
    EXPECT_DOUBLE_EQ(panel->presentationScale(), 0.82);
    EXPECT_DOUBLE_EQ(panel->presentationOpacity(), 0);
    // About half of the appear animation's duration.
    f.scheduler.advance(0.16);
    EXPECT_GT(panel->presentationOpacity(), 0.5) << "eased out: most of the way after half the time";
    EXPECT_LT(panel->presentationOpacity(), 1);
    // 0.36 s in total, past the animation's end.
    f.scheduler.advance(0.2);
    EXPECT_DOUBLE_EQ(panel->presentationScale(), 1);
    EXPECT_DOUBLE_EQ(panel->presentationOpacity(), 1);
    EXPECT_EQ(f.scheduler.pendingCount(), 1u) << "only the hide timer is left";
}

TEST(OverlayWindowControllerTest, TenShowsAtTheSamePercentageRenderOnceAndHideASecondAfterTheLast)
{
    Fixture f;
    for (int i = 0; i < 10; ++i) {
        // The exact level and the rotation change, the rounded percentage does not.
        f.controller.show(f.volume(0.401f + 0.0003f * static_cast<float>(i), false, i * 3.0));
        // No advance after the tenth show, at 0.9 s, so the hide deadline is one second after it.
        if (i < 9)
            f.scheduler.advance(0.1);
    }
    EXPECT_EQ(f.controller.renderCount(), 1);
    EXPECT_EQ(f.controller.appearCount(), 1);
    EXPECT_EQ(f.scheduler.pendingCount(), 1u) << "one hide timer, however many shows";
    // 1.89 s: still 0.01 s short of the deadline set by the last show.
    f.scheduler.advance(0.99);
    EXPECT_TRUE(f.controller.isVisible());
    f.scheduler.advance(0.01);
    EXPECT_FALSE(f.controller.isVisible());
    EXPECT_FALSE(f.controller.isHideTimerScheduled());
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST(OverlayWindowControllerTest, OnlyVisibleChangesRedrawAndNoneReanimates)
{
    Fixture f;
    const OverlaySnapshot base = f.volume(0.40f);
    struct Case {
        const char* name;
        OverlaySnapshot next;
        bool redraws;
    };
    const Case cases[] = {
        { "mute", f.volume(0.40f, true), true },
        { "percentage", f.volume(0.41f), true },
        { "target", OverlaySnapshot(ControlTarget::brightness, 0.40f, false, 0), true },
        { "style", OverlaySnapshot::action("arrow.left", "Back"), true },
        { "level within the percent", f.volume(0.4049f), false },
        { "rotation only", f.volume(0.40f, false, 270), false },
    };
    for (const Case& c : cases) {
        // Hiding first clears the last visual key, so each case starts from a fresh appearance and
        // a fresh render of `base`.
        f.controller.hide();
        f.controller.show(base);
        const int renders = f.controller.renderCount();
        const int appears = f.controller.appearCount();
        // The HUD is already visible here, so this show may redraw but must not appear again.
        f.controller.show(c.next);
        EXPECT_EQ(f.controller.renderCount() - renders, c.redraws ? 1 : 0) << c.name;
        EXPECT_EQ(f.controller.appearCount(), appears) << c.name;
        // A screen reader reads the panel as a window named by what the HUD says.
        const QAccessibleInterface* window = QAccessible::queryAccessibleInterface(f.controller.panel());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), QAccessible::Window);
        EXPECT_EQ(window->text(QAccessible::Name), HUDViewModel::accessibilityLabel(f.controller.hostingView()->snapshot()))
            << c.name;
        // Only a redraw is required to hand the new snapshot to the view.
        if (c.redraws) {
            EXPECT_EQ(f.controller.hostingView()->snapshot(), c.next) << c.name;
        }
    }
}

TEST(OverlayWindowControllerTest, HideThenShowReusesThePendingTimerAndAppearsAgain)
{
    Fixture f;
    f.controller.show(f.volume(0.3f));
    f.scheduler.advance(0.5);
    f.controller.hide();
    EXPECT_FALSE(f.controller.isVisible());
    EXPECT_EQ(f.controller.lastVisualKey(), std::nullopt);
    f.scheduler.advance(0.2);
    // The deadline moves to 1.7 s; the timer armed by the first show is kept rather than a second
    // one added.
    f.controller.show(f.volume(0.3f));
    EXPECT_TRUE(f.controller.isVisible());
    EXPECT_EQ(f.controller.appearCount(), 2) << "a hidden HUD is placed and animated again";
    EXPECT_EQ(f.controller.renderCount(), 2);
    // The first timer fires at 1.0 s, finds 0.7 s left of the new deadline and re-arms once.
    f.scheduler.advance(0.3);
    EXPECT_TRUE(f.controller.isVisible());
    EXPECT_TRUE(f.controller.isHideTimerScheduled());
    f.scheduler.advance(0.69);
    EXPECT_TRUE(f.controller.isVisible());
    f.scheduler.advance(0.01);
    EXPECT_FALSE(f.controller.isVisible());
}

TEST(OverlayWindowControllerTest, PositionAppliesAtTheNextAppearanceOnTheScreenUnderThePointer)
{
    Fixture f;
    f.controller.show(f.volume(0.3f));
    const QRect shown = f.panelGeometry();
    // Both the position and the pointer change while the HUD is visible.
    f.controller.setPosition(OverlayPosition::topTrailing);
    f.screens.setCursorPosition(QPoint(2000, 500));
    f.controller.show(f.volume(0.6f));
    EXPECT_EQ(f.panelGeometry(), shown) << "a visible HUD does not move";

    // Reaches the one-second deadline of the show at 0 s, since no time has passed since either
    // show.
    f.scheduler.advance(1.0);
    ASSERT_FALSE(f.controller.isVisible());
    f.controller.show(f.volume(0.6f));
    // Top right of the external screen, 32 points inside its edges.
    EXPECT_EQ(f.hudSquare(), QRect(1440 + 1920 - 32 - 220, 32, 220, 220));

    struct Case {
        OverlayPosition position;
        QPoint hudTopLeft; // on the laptop's visible frame (0, 25, 1440, 875)
    };
    const Case cases[] = {
        { OverlayPosition::center, { 610, 353 } }, // 25 + 327.5, rounded to the pixel
        { OverlayPosition::topLeading, { 32, 25 + 32 } },
        { OverlayPosition::bottomLeading, { 32, 900 - 96 - 220 } },
        { OverlayPosition::bottomTrailing, { 1440 - 32 - 220, 900 - 96 - 220 } },
        { OverlayPosition::top, { 610, 25 + 32 } },
    };
    // (5, 5) lies on the laptop, so every case below places on its visible frame.
    f.screens.setCursorPosition(QPoint(5, 5));
    for (const Case& c : cases) {
        f.controller.hide();
        f.controller.setPosition(c.position);
        f.controller.show(f.volume(0.6f));
        EXPECT_EQ(f.hudSquare().topLeft(), c.hudTopLeft) << storedName(c.position);
    }
}

TEST(OverlayWindowControllerTest, WithoutAScreenThePanelStaysWhereItWas)
{
    Fixture f;
    // With no screens the panel is still shown, at its initial top-left.
    f.screens.setScreens({ });
    f.controller.show(f.volume(0.3f));
    EXPECT_TRUE(f.controller.isVisible());
    EXPECT_EQ(f.panelGeometry().topLeft(), QPoint(0, 0));

    // Captures log lines from here on, to count the reports about a screen without area.
    Log::Capture capture;
    f.controller.hide();
    // A zero-sized screen gives no area to place in; two more shows must log the problem at most
    // once.
    f.screens.setScreens({ ScreenFrames { QRect(0, 0, 0, 0), QRect(0, 0, 0, 0) } });
    f.controller.show(f.volume(0.3f));
    f.controller.hide();
    f.controller.show(f.volume(0.3f));
    EXPECT_EQ(f.panelGeometry().topLeft(), QPoint(0, 0));
    EXPECT_LE(capture.lines().filter(QStringLiteral("without area")).size(), 1);
}

TEST(OverlayWindowControllerTest, LookFollowsGlassPreferenceAndDisplayOptionsNotTheStoredAppearance)
{
    Fixture f;
    // The stored appearance is frosted, but the glass preference being on yields the clear look.
    f.controller.setAppearance(HUDAppearanceMode::frostedGlass);
    EXPECT_EQ(f.controller.effectiveAppearance(), HUDAppearanceMode::clearLiquidGlass);
    // Glass off turns the stored clear look into solid.
    f.glass = false;
    f.controller.setAppearance(HUDAppearanceMode::clearLiquidGlass);
    EXPECT_EQ(f.controller.effectiveAppearance(), HUDAppearanceMode::solid);
    f.glass = true;
    // Increased contrast forces solid even with glass on.
    f.options.increaseContrast = true;
    EXPECT_EQ(f.controller.effectiveAppearance(), HUDAppearanceMode::solid);
    // Another options value with a flag set keeps the look solid.
    f.options = { true, false };
    EXPECT_EQ(f.controller.effectiveAppearance(), HUDAppearanceMode::solid);
}

TEST(OverlayWindowControllerTest, AppearanceAssignmentRebuildsAndTheNextShowRedraws)
{
    Fixture f;
    f.controller.show(f.volume(0.3f));
    f.scheduler.advance(1.0);
    ASSERT_FALSE(f.controller.isVisible());
    f.glass = false;
    const int renders = f.controller.renderCount();
    // Reassigning the current value still re-renders while the HUD is hidden and clears the last
    // visual key, so the next show redraws too.
    f.controller.setAppearance(f.controller.appearance()); // the same value still refreshes
    EXPECT_EQ(f.controller.renderCount(), renders + 1);
    EXPECT_EQ(f.controller.hostingView()->appearance(), HUDAppearanceMode::solid);
    EXPECT_EQ(f.controller.lastVisualKey(), std::nullopt);
}

TEST(OverlayWindowControllerTest, DisplayOptionChangeRedrawsAVisibleHUDSolidOnTheNextTurn)
{
    Fixture f;
    f.controller.show(f.volume(0.3f));
    EXPECT_EQ(f.controller.hostingView()->appearance(), HUDAppearanceMode::clearLiquidGlass);
    f.options.reduceTransparency = true;
    // The notification only schedules the rebuild; the controller reads the options closure when
    // the next turn runs.
    f.notifier.setSettings(AccessibilitySettings { true, false, false, false });
    EXPECT_EQ(f.controller.hostingView()->appearance(), HUDAppearanceMode::clearLiquidGlass) << "deferred";
    f.scheduler.runNextTurns();
    EXPECT_EQ(f.controller.hostingView()->appearance(), HUDAppearanceMode::solid);
    // The rebuild keeps the snapshot the HUD was showing.
    EXPECT_EQ(f.controller.hostingView()->snapshot(), f.volume(0.3f));
    EXPECT_TRUE(f.controller.isVisible());
}

TEST(OverlayWindowControllerTest, PendingWorkOfAGoneControllerDoesNothing)
{
    VirtualScheduler scheduler;
    MemoryScreens screens({ laptop }, QPoint(10, 10));
    MemoryAccessibilityOptions notifier;
    {
        // Default-constructed callables for the options, glass and third closures.
        OverlayWindowController controller(scheduler, screens, &notifier, { }, { }, { });
        controller.show(OverlaySnapshot(ControlTarget::volume, 0.5f, false, 0));
        // Leaves deferred work from the notification, next to the hide timer armed by the show.
        notifier.setSettings(AccessibilitySettings { false, true, false, true });
    }
    // Runs past the hide deadline after the controller is destroyed; pending work of the destroyed
    // controller must run without effect and leave nothing queued.
    scheduler.advance(2);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(OverlayWindowControllerTest, VisualKeyAndPlacementRule)
{
    const OverlaySnapshot a(ControlTarget::volume, 0.994f, false, 10);
    const OverlaySnapshot b(ControlTarget::volume, 0.9949f, false, -40);
    // Both levels give the same key although their rotations differ.
    EXPECT_EQ(OverlayWindowController::VisualKey(a), OverlayWindowController::VisualKey(b));
    EXPECT_FALSE(OverlayWindowController::VisualKey(a)
                 == OverlayWindowController::VisualKey(OverlaySnapshot(ControlTarget::volume, 0.995f, false, 10)));
    const ScreenRect frame { 0, 0, 1440, 900 };
    // The static rule counts y up from the frame's bottom: the HUD's lower edge sits 96 points
    // above it, and x is (1440 − 220) / 2.
    EXPECT_EQ(OverlayWindowController::visibleHUDOrigin(OverlayPosition::bottom, frame), (ScreenPoint { 610, 96 }));
    // The panel origin is the HUD origin less the 24-point margin on each axis.
    EXPECT_EQ(OverlayWindowController::panelOrigin(OverlayPosition::bottom, frame), (ScreenPoint { 586, 72 }));
    // 8 = 32 − 24, and 624 = 900 − 32 − 220 − 24: the HUD's top edge 32 points below the frame's
    // top.
    EXPECT_EQ(OverlayWindowController::panelOrigin(OverlayPosition::topLeading, frame), (ScreenPoint { 8, 624 }));
}

