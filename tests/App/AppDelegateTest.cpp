/*
 * Tests the application delegate against in-memory fakes for the scheduler, input monitors,
 * screens, process launcher, tray item and desktop notifications, so no real window system event
 * or process exit happens. The fixture's make() wires these fakes into a Platform and a set of
 * Factories, and each factory records a step so the tests can check launch order. launch() runs
 * the launch and then the scheduler's next turns, because several effects are deferred by one
 * turn. The tests then drive tray clicks, second starts, global mouse events, signals and quit
 * requests, and read back popup geometry, saved writes, recorded exits and posted notifications.
 */
#include "App/AppDelegate.h"

#include "App/AppOpenPresentationPolicy.h"
#include "App/PopoverPageResetCoordinator.h"
#include "Platform/Files/PathName.h"
#include "Platform/Notifications/MemoryDesktopNotifications.h"
#include "App/StatusItemConfiguration.h"
#include "Platform/Display/MemoryScreens.h"
#include "Platform/Input/FakeInputMonitors.h"
#include "Platform/Log/Log.h"
#include "Platform/Shell/MemoryProcessLauncher.h"
#include "Platform/Shell/MemoryStatusItem.h"
#include "Services/UsageStatsStore.h"
#include "Services/AppearancePreferences.h"
#include "Views/Popover/MenuBarNavigationState.h"
#include "Views/Stats/StatsWindow.h"
#include "support/ModelRig.h"
#include "support/PollUntil.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::ModelRig;

namespace {

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The delegate reads these environment variables when it launches, and one test sets the
        // UI-lab variable, so every test starts with both of them cleared.
        qunsetenv("TAVIREL_UI_LAB");
        qunsetenv("TAVIREL_FORCE_ONBOARDING");
        // The explicit-termination allowance is static state. A test that quits or relaunches
        // leaves it set, so it is cleared here and again in TearDown to keep one test from leaking
        // it into the next.
        AppDelegate::clearExplicitTerminationForTesting();
        // A tour completed earlier: launching opens nothing by itself.
        rig.defaults.values.setBool(QStringLiteral("hasCompletedOnboarding"), true);
        // Each entry pairs a screen's full frame with its free area. Here the 1440 × 900 screen
        // loses its top 24 points to a bar.
        screens.setScreens({ { QRect(0, 0, 1440, 900), QRect(0, 24, 1440, 876) } });
        // With no icon frame, the popup is placed from this pointer position, so tests that drop
        // the frame rely on it.
        screens.setCursorPosition(QPoint(700, 450));
    }

    void TearDown() override
    {
        // The delegate is destroyed before the environment and the static allowance are cleared,
        // so it cannot see a half-reset state while it is torn down.
        delegate.reset();
        qunsetenv("TAVIREL_UI_LAB");
        AppDelegate::clearExplicitTerminationForTesting();
    }

    AppDelegate& make()
    {
        AppDelegate::Platform platform;
        platform.scheduler = &rig.scheduler;
        platform.inputMonitors = &inputs;
        platform.screens = &screens;
        platform.processLauncher = &launcher;
        // Records the exit status instead of ending the test process. An empty exits vector
        // therefore means that nothing asked to end.
        platform.exitProcess = [this](int status) { exits.push_back(status); };
        // The fixed process id is what the relaunch helper's script is expected to wait on.
        platform.processId = 4242;
        platform.executablePath = executablePath;
        platform.desktopNotifications = notifications;

        AppDelegate::Factories f;
        f.model = [this](bool uiLab) -> TavirelModel& {
            steps << (uiLab ? "lab model" : "model");
            // Reuses the rig's model if one exists. When a test launches more than once, each
            // launch therefore works on the same model.
            return rig.model ? *rig.model : rig.make();
        };
        f.makeStatusItem = [this] {
            steps << "status item";
            auto made = std::make_unique<MemoryStatusItem>();
            made->frame = iconFrame;
            made->trayAvailable = trayAvailable;
            // Keeps a raw pointer to the item while the delegate owns it. It can be used only
            // while the delegate lives, which is why the refusal loop relaunches before touching
            // it again.
            item = made.get();
            return made;
        };
        f.registerInputMonitoringStatus = [this] { steps << "input monitoring status"; };
        f.startUpdater = [this] {
            // Records whether the model had started. The launch-order test expects "no" here and
            // "yes" in the onboarding step, so the updater starts before the model does.
            steps << QStringLiteral("updater (model started: %1)").arg(rig.model->didStart() ? "yes" : "no");
        };
        f.makeOnboardingController = [this](TavirelModel& model) {
            steps << QStringLiteral("onboarding (model started: %1)").arg(model.didStart() ? "yes" : "no");
            return std::make_unique<QObject>();
        };
        f.presentUILab = [this](TavirelModel&) {
            steps << "lab presented";
            return std::make_unique<QObject>();
        };
        f.makePopoverContent = [this](TavirelModel&, MenuBarNavigationState& navigation) {
            navigationSeen = &navigation;
            auto* content = new QWidget;
            // This fixed size is the popup's own size. The geometry tests expect 460 wide and, on
            // a tall enough screen, 716 high.
            content->setFixedSize(460, 716);
            return content;
        };
        // Uses the fixture's appearance preferences and the rig's clock, so the Stats window is
        // built from the same fakes as the rest.
        f.makeStatsWindow = [this](TavirelModel& model) { return new StatsWindow(model.statsStore(), rig.clock, appearance); };
        delegate = std::make_unique<AppDelegate>(std::move(platform), std::move(f));
        return *delegate;
    }

    AppDelegate& launch()
    {
        make().applicationDidFinishLaunching();
        // Runs the work the launch deferred, such as closing a settings placeholder, so every test
        // after launch() sees a settled state.
        rig.scheduler.runNextTurns();
        return *delegate;
    }

    // Checks for a missing popover first, because the popup is created lazily and is null until
    // something presents it.
    bool popoverShown() const { return delegate->statusPopover() && delegate->statusPopover()->isShown(); }

    ModelRig rig;
    MemoryDefaults appearanceDefaults;
    // Built from its own in-memory defaults, separate from the rig's, so appearance writes never
    // count as writes of the usage statistics.
    AppearancePreferences appearance { appearanceDefaults };
    FakeInputMonitors inputs;
    MemoryScreens screens;
    MemoryProcessLauncher launcher;
    // A 22-point icon at the top right of the 1440-wide screen. The popup hangs below its bottom
    // edge (22) plus a 4-point gap.
    std::optional<QRect> iconFrame = QRect(1400, 0, 22, 22);
    bool trayAvailable = true;
    // Shared with the platform, so the test reads the same list of posted notifications that the
    // delegate writes to.
    std::shared_ptr<MemoryDesktopNotifications> notifications = std::make_shared<MemoryDesktopNotifications>();
    // The refusal test replaces this before each launch, because the path is copied into the
    // Platform when make() runs.
    QString executablePath = QStringLiteral("/opt/tavirel/bin/tavirel");
    std::vector<int> exits;
    QStringList steps;
    MemoryStatusItem* item = nullptr;
    MenuBarNavigationState* navigationSeen = nullptr;
    // Declared last, so the default member teardown would also destroy it before the fakes it
    // points into.
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(AppDelegateTest, LaunchRunsItsStepsInOrder)
{
    // The capture is opened before launch so that the item-creation log line falls inside it.
    Log::Capture log;
    launch();
    EXPECT_EQ(steps, (QStringList { "input monitoring status", "status item", "model", "updater (model started: no)",
                         "onboarding (model started: yes)" }));
    // shared() is a process-wide pointer that the launch sets to this delegate. The static
    // commands used later, such as quit() and relaunch(), reach the delegate through it.
    EXPECT_EQ(AppDelegate::shared(), delegate.get());
    EXPECT_TRUE(item->visible);
    EXPECT_TRUE(item->hasAction());
    EXPECT_TRUE(log.contains("Created visible system tray status item"));
    EXPECT_FALSE(rig.model->showOnboarding()) << "the tour was completed";
    EXPECT_TRUE(notifications->posted.empty()) << "with a tray there is nothing to tell";
    EXPECT_TRUE(AppDelegate::hasTray());
}

TEST_F(AppDelegateTest, AnUncompletedTourOpensOnceTheControllerExists)
{
    // Removing the flag that SetUp set leaves the tour uncompleted. The launch should then ask the
    // model to show it, and the controller it shows in must already exist.
    rig.defaults.values.remove(QStringLiteral("hasCompletedOnboarding"));
    launch();
    EXPECT_TRUE(rig.model->showOnboarding());
    ASSERT_NE(delegate->onboardingController(), nullptr);
}

TEST_F(AppDelegateTest, TheUILabTakesTheWholeRun)
{
    // In the UI lab, only the lab model and the lab presentation run. There is no tray item, the
    // model never starts, and no updater or onboarding step is recorded.
    qputenv("TAVIREL_UI_LAB", "1");
    launch();
    EXPECT_EQ(steps, (QStringList { "lab model", "lab presented" }));
    EXPECT_EQ(delegate->statusItem(), nullptr);
    EXPECT_NE(delegate->uiLabController(), nullptr);
    EXPECT_FALSE(rig.model->didStart());
}

TEST_F(AppDelegateTest, TheIconDimsAndNamesTheOffStateOnlyOnAChange)
{
    launch();
    EXPECT_EQ(item->toolTip, "Tavirel");
    const int initial = item->imageChanges;
    // The image is applied once when the item is made and once more when the enabled-state
    // subscription first delivers, hence two.
    EXPECT_EQ(initial, 2) << "applied at creation and again by the subscription";
    rig.model->setIsEnabled(false);
    EXPECT_EQ(item->toolTip, "Tavirel — Off");
    EXPECT_EQ(item->imageChanges, initial + 1);
    rig.model->setIsEnabled(false);
    EXPECT_EQ(item->imageChanges, initial + 1) << "a repeated value changes nothing";
    rig.model->setIsEnabled(true);
    EXPECT_EQ(item->toolTip, "Tavirel");

    // The dimmed image: the dial at 0.35 of its opacity.
    auto peak = [](const QIcon& icon) {
        // The icon is drawn at 20 × 20 and the highest alpha of any pixel is kept. A fully opaque
        // glyph gives 255.
        const QImage image = icon.pixmap(QSize(20, 20)).toImage();
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
        return alpha;
    };
    EXPECT_EQ(StatusItemConfiguration::symbolName(), "dial.fill");
    const int on = peak(StatusItemConfiguration::statusImage(StatusItemConfiguration::opacity(true)));
    const int off = peak(StatusItemConfiguration::statusImage(StatusItemConfiguration::opacity(false)));
    EXPECT_EQ(on, 255);
    // 255 × 0.35 = 89.25. The tolerance of 2 allows for rounding in the premultiplied pixmap.
    EXPECT_NEAR(off, 255 * 0.35, 2);
}

TEST_F(AppDelegateTest, ADesktopWithoutATraySaysSoOnceAndKeepsRunning)
{
    // With no tray, the item is still made but nothing shows it. Only the notification and the log
    // line tell the person about it.
    trayAvailable = false;
    Log::Capture log;
    launch();
    // Said where the person looks: one desktop notification, and no console line besides.
    ASSERT_EQ(notifications->posted.size(), 1u);
    EXPECT_EQ(notifications->posted[0].summary, "Tavirel is running without a tray icon");
    EXPECT_EQ(notifications->posted[0].body,
        "This desktop has no system tray. Tavirel's gestures keep working; to open its popup, start Tavirel again.");
    EXPECT_FALSE(log.contains("found no system tray"));
    EXPECT_FALSE(log.contains("Created visible")) << "nothing shows the item";
    EXPECT_TRUE(log.contains("Created system tray status item; no system tray shows it"));
    EXPECT_TRUE(rig.model->didStart());
    EXPECT_FALSE(AppDelegate::hasTray()) << "the tour's last page is told so";
    // A second start still opens the popup, under the pointer.
    item->frame.reset(); // no tray: no icon frame
    delegate->applicationShouldHandleReopen();
    rig.scheduler.runNextTurns();
    ASSERT_TRUE(popoverShown());
    EXPECT_TRUE(delegate->statusPopover()->geometry().contains(QPoint(700, 460)));
}

TEST_F(AppDelegateTest, WithoutANotificationServiceTheMissingTrayIsAConsoleLine)
{
    trayAvailable = false;
    // When the notification service does not answer, the message is still posted to the fake once,
    // but the delegate also writes the console line.
    notifications->serviceAnswers = false;
    Log::Capture log;
    launch();
    EXPECT_EQ(notifications->posted.size(), 1u);
    EXPECT_TRUE(log.contains("found no system tray"));
}

TEST_F(AppDelegateTest, PresentationPolicy)
{
    // statsShown, statsMinimised and statsOnCurrentDesktop are first reduced to one visibility
    // flag. Only that flag, the tour flag and the lab flag reach the policy.
    struct Row {
        const char* what;
        bool tour, lab, statsShown, statsMinimised, statsOnCurrentDesktop;
        bool opens;
    };
    // Read across the rows: the tour or the lab always blocks the popup. The Stats window blocks
    // it only when it is shown, not minimised and on the current desktop, as in the fourth row.
    // Minimised or on another desktop, it lets the popup open.
    const Row rows[] = {
        { "nothing else shows", false, false, false, false, true, true },
        { "the tour", true, false, false, false, true, false },
        { "the UI lab", false, true, false, false, true, false },
        { "the Stats window in front of the person", false, false, true, false, true, false },
        { "the Stats window minimised", false, false, true, true, true, true },
        { "the Stats window on another desktop", false, false, true, false, false, true },
        { "the Stats window minimised on another desktop", false, false, true, true, false, true },
        { "the tour over a minimised Stats window", true, false, true, true, true, false },
    };
    for (const Row& row : rows) {
        const bool statsVisible
            = AppOpenPresentationPolicy::statsWindowVisible(row.statsShown, row.statsMinimised, row.statsOnCurrentDesktop);
        EXPECT_EQ(AppOpenPresentationPolicy::shouldPresentStatusPopover(row.tour, row.lab, statsVisible), row.opens) << row.what;
    }
}

TEST_F(AppDelegateTest, TheIconTogglesThePopupWhichOpensUnderItWithFreshReadings)
{
    // A write problem that was set before launch is reported later as mended once the defaults say
    // so. The check shows that opening the popup re-reads the storage state as well as the
    // permissions.
    const Defaults::WriteProblem nothingSaved { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "Permission denied" };
    rig.defaults.problem = nothingSaved;
    launch();
    rig.privacy->accessibilityTrusted = true;
    rig.defaults.mended = true;
    item->click();
    ASSERT_TRUE(popoverShown());
    EXPECT_TRUE(rig.model->accessibilityTrusted()) << "permissions are read again before it opens";
    EXPECT_EQ(rig.model->storageProblem(), TavirelModel::storageMendedText(nothingSaved))
        << "and so is the place a start that saves nothing named";
    EXPECT_TRUE(delegate->hasPopoverMonitor());
    const QRect frame = delegate->statusPopover()->geometry();
    EXPECT_EQ(frame.size(), QSize(460, 716));
    // The icon's top is 0 and its height 22, so with the 4-point gap the popup's top is 26.
    EXPECT_EQ(frame.top(), 22 + 4);
    // QRect::right() is x + width − 1. A popup that ends on the last column of the 1440-wide
    // screen has right() 1439.
    EXPECT_LE(frame.right(), 1439);
    EXPECT_EQ(navigationSeen, &delegate->menuNavigation());

    // Presenting again while shown re-reads nothing.
    rig.privacy->accessibilityTrusted = false;
    // The popup is already shown. Presenting it again must not re-read the permissions, so the
    // trust flag stays true even though the fake now says false.
    delegate->presentStatusPopoverIfAllowed();
    EXPECT_TRUE(rig.model->accessibilityTrusted());

    item->click();
    EXPECT_FALSE(popoverShown());
    // Closing the popup also removes the global mouse monitor that watches for clicks outside it.
    EXPECT_FALSE(delegate->hasPopoverMonitor());
    item->click();
    EXPECT_TRUE(popoverShown());
}

// Each opening fits the popup to the screen it opens on: shorter, inside the free area, on a short
// screen, and its own height again on a tall one.
TEST_F(AppDelegateTest, ThePopupFitsTheScreenItOpensOn)
{
    // Launching once and then swapping the screens per row shows that the fit is recomputed on
    // every opening, not fixed at the first one.
    launch();
    struct Row {
        const char* what;
        ScreenFrames screen;
        std::optional<QRect> icon;
        QRect frame;
    };
    // The first row's top is 22 + 4 = 26, and its height 600 − 26 = 574 fills the rest of the
    // screen. Its right edge is 564 + 460 = 1024, the screen's edge. In the second row the icon
    // gives 27 + 4 = 31, but the free area starts at 32, and 720 − 32 = 688. In the third row the
    // pointer's x of 700 minus half of 460 gives 470. In the fourth row 26 + 716 fits within 900.
    const Row rows[] = {
        { "1024 × 600, no strut: under the icon", { QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600) }, QRect(990, 0, 22, 22),
            QRect(564, 26, 460, 574) },
        { "1280 × 720 under a 32-point bar", { QRect(0, 0, 1280, 720), QRect(0, 32, 1280, 688) }, QRect(1240, 5, 22, 22),
            QRect(820, 32, 460, 688) },
        { "no icon frame: at the pointer, as tall as the screen", { QRect(0, 0, 1024, 600), QRect(0, 0, 1024, 600) },
            std::nullopt, QRect(470, 0, 460, 600) },
        { "a tall screen again", { QRect(0, 0, 1440, 900), QRect(0, 24, 1440, 876) }, QRect(1400, 0, 22, 22),
            QRect(980, 26, 460, 716) },
    };
    for (const Row& row : rows) {
        screens.setScreens({ row.screen });
        item->frame = row.icon;
        item->click();
        ASSERT_TRUE(popoverShown()) << row.what;
        EXPECT_EQ(delegate->statusPopover()->geometry(), row.frame) << row.what;
        // Closing the popup after each row makes the next row's click open it afresh rather than
        // close it.
        item->click();
        ASSERT_FALSE(popoverShown()) << row.what;
    }
}

TEST_F(AppDelegateTest, TheTourKeepsThePopupClosed)
{
    launch();
    // The tour blocks both the tray click and the second start. Once it ends, a click opens the
    // popup again.
    rig.model->setShowOnboarding(true);
    item->click();
    EXPECT_FALSE(popoverShown());
    delegate->applicationShouldHandleReopen();
    rig.scheduler.runNextTurns();
    EXPECT_FALSE(popoverShown());
    rig.model->setShowOnboarding(false);
    item->click();
    EXPECT_TRUE(popoverShown());
}

// The Stats window shown on this desktop keeps the popup closed, and a tray click or a second start
// brings it forward from under another window. Minimised or closed it keeps nothing closed (on a
// desktop without a taskbar the popup's Open is the way back to it), and Open brings a minimised one
// back.
TEST_F(AppDelegateTest, AShownStatisticsWindowKeepsThePopupClosedAndAMinimisedOneLeavesTheWayOpen)
{
    launch();
    AppDelegate::showStatsWindow();
    QWidget* window = delegate->statsWindow();
    ASSERT_NE(window, nullptr);

    const struct {
        const char* road;
        std::function<void()> ask;
    } roads[] = {
        { "a tray click", [&] { item->click(); } },
        { "a second start", [&] {
             delegate->applicationShouldHandleReopen();
             rig.scheduler.runNextTurns();
         } },
    };
    // The other widget is placed over the Stats window and made active. The test can then see each
    // road raise the Stats window back to the front.
    QWidget other;
    other.setGeometry(window->geometry());
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        other.show();
        other.raise();
        other.activateWindow();
        // Activation goes through the window system and is not immediate, so the test polls until
        // the other widget is really the active window.
        ASSERT_TRUE(test::pollUntil([&] { return QApplication::activeWindow() == &other; }));
        road.ask();
        EXPECT_FALSE(popoverShown());
        EXPECT_TRUE(test::pollUntil([&] { return QApplication::activeWindow() == window; })) << "brings the window forward";
    }
    other.hide();

    // Minimised, the window no longer counts as visible, so both the tray click and the second
    // start are allowed to open the popup.
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    item->click();
    EXPECT_TRUE(popoverShown()) << "a tray click over the minimised window";
    item->click();
    ASSERT_FALSE(popoverShown());
    delegate->applicationShouldHandleReopen();
    rig.scheduler.runNextTurns();
    EXPECT_TRUE(popoverShown()) << "a second start with the window minimised";
    // Opening the window closes the popup, un-minimises the same window object and shows it, which
    // then blocks the popup again.
    AppDelegate::showStatsWindow();
    EXPECT_FALSE(popoverShown());
    EXPECT_EQ(delegate->statsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized) << "Open brings it back";
    item->click();
    EXPECT_FALSE(popoverShown()) << "and, shown again, it keeps the popup closed";

    window->hide();
    item->click();
    EXPECT_TRUE(popoverShown()) << "a tray click once the window is closed";
}

TEST_F(AppDelegateTest, AClickElsewhereClosesThePopupButNotOneInsideItOrOnTheIcon)
{
    launch();
    item->click();
    ASSERT_TRUE(popoverShown());
    // The frame geometry includes any window decoration, so its centre is surely inside what the
    // person sees as the popup.
    const QRect frame = delegate->statusPopover()->frameGeometry();

    screens.setCursorPosition(frame.center());
    // Global input is matched against the pointer position taken from the fake screens. That is
    // why the cursor is moved before each event.
    inputs.sendGlobal({ InputEventType::leftMouseDown });
    EXPECT_TRUE(popoverShown()) << "inside the popup";
    screens.setCursorPosition(iconFrame->center());
    inputs.sendGlobal({ InputEventType::rightMouseDown });
    EXPECT_TRUE(popoverShown()) << "on the icon, whose own click toggles";

    screens.setCursorPosition(QPoint(100, 700));
    inputs.sendGlobal({ InputEventType::rightMouseDown });
    EXPECT_FALSE(popoverShown());
    // Once the popup closes, its global left-mouse monitor is gone, so no watcher is left behind.
    EXPECT_EQ(inputs.globalMonitorCount(InputEventMask::leftMouseDown), 0);

    // The tray may report the same click once more right after: it does not reopen the popup.
    item->click();
    EXPECT_FALSE(popoverShown());
    // The close sets a guard of reopenGuard seconds during which a tray click is taken as the same
    // click reported twice. After advancing past the guard, a click opens the popup again.
    rig.scheduler.advance(AppDelegate::reopenGuard);
    item->click();
    EXPECT_TRUE(popoverShown());
}

TEST_F(AppDelegateTest, ThePageReturnsToMainTenSecondsAfterTheLastClose)
{
    launch();
    MenuBarNavigationState& navigation = delegate->menuNavigation();
    item->click();
    navigation.setPage(MenuBarPage::stats);
    item->click();
    // The closes happen at 0 s and, after reopening, at 13.9 s. At 9.9 s after a close the reset
    // has not fired yet, so the page set to stats survives the reopen.
    rig.scheduler.advance(9.9);
    item->click();
    EXPECT_EQ(navigation.page(), MenuBarPage::stats) << "reopened within 10 s";

    item->click();                      // close
    rig.scheduler.advance(4);
    item->click();                      // reopen after 4 s: the reset is disarmed
    item->click();                      // close again
    rig.scheduler.advance(9.9);
    EXPECT_EQ(navigation.page(), MenuBarPage::stats) << "10 s count from the second close";
    // 9.9 + 0.2 = 10.1 s after the second close is past the 10-second delay, so the reset fires
    // and the page returns to main.
    rig.scheduler.advance(0.2);
    EXPECT_EQ(navigation.page(), MenuBarPage::main);
}

TEST_F(AppDelegateTest, ASecondStartOpensThePopupOnTheNextTurnAndKeepsAShownOneOpen)
{
    launch();
    // The second start answers false and does not show the popup right away. It shows on the next
    // scheduler turn, and a popup that is already shown stays open.
    EXPECT_FALSE(delegate->applicationShouldHandleReopen());
    EXPECT_FALSE(popoverShown());
    rig.scheduler.runNextTurns();
    EXPECT_TRUE(popoverShown());
    delegate->applicationShouldHandleReopen();
    rig.scheduler.runNextTurns();
    EXPECT_TRUE(popoverShown());
}

TEST_F(AppDelegateTest, ThePlaceholderSettingsWindowClosesOnTheNextTurn)
{
    // The placeholder must be shown before launch, because the delegate looks for it among the
    // existing windows. A window with another title is left alone.
    QWidget placeholder;
    placeholder.setWindowTitle("Tavirel Settings");
    placeholder.show();
    QWidget other;
    other.setWindowTitle("Tavirel Stats");
    other.show();
    make().applicationDidFinishLaunching();
    EXPECT_TRUE(placeholder.isVisible());
    rig.scheduler.runNextTurns();
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_TRUE(other.isVisible());
}

TEST_F(AppDelegateTest, TheStatisticsWindowIsMadeOnceAndClosesThePopup)
{
    launch();
    item->click();
    AppDelegate::showStatsWindow();
    EXPECT_FALSE(popoverShown());
    QWidget* window = delegate->statsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tavirel Stats");
    // The window keeps its size, 520 × 620, and only one window is made. Later showStatsWindow
    // calls return this same object.
    EXPECT_EQ(window->size(), QSize(520, 620));
    // The statistics scroll by the arrow and page keys at once.
    EXPECT_EQ(window->focusWidget(), static_cast<QWidget*>(static_cast<StatsWindow*>(window)->scrollArea()));
    // Ctrl+W closes it, as any window, where the key lands in it; closing only hides it.
    ASSERT_TRUE(test::pollUntil([window] { return QApplication::activeWindow() == window; }));
    // The key goes to the focus widget, or to the window if none has focus, which is where a real
    // key press would land. Both press and release are sent.
    const auto press = [window](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* target = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(target, &up);
    };
    press(Qt::Key_W, Qt::NoModifier);
    EXPECT_TRUE(window->isVisible()) << "W alone is no command";
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    AppDelegate::showStatsWindow();
    EXPECT_EQ(delegate->statsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(test::pollUntil([window] { return QApplication::activeWindow() == window; }));
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible()) << "and again the next time";
    AppDelegate::showStatsWindow();
    EXPECT_TRUE(window->isVisible());

    // Replaying the tour hides it first.
    AppDelegate::replayOnboarding();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(rig.model->showOnboarding());
    AppDelegate::showStatsWindow();
    EXPECT_FALSE(window->isVisible()) << "not while the tour shows";
}

TEST_F(AppDelegateTest, TheGateRefusesUnannouncedRequestsAndSavesBeforeAnAllowedEnd)
{
    launch();
    // A quit from outside the program's own commands (a window manager, another program) is refused.
    QEvent quitEvent(QEvent::Quit);
    // Returning true from the event filter consumes the Quit event, so Qt never acts on it. No
    // save and no exit follow.
    EXPECT_TRUE(delegate->eventFilter(QCoreApplication::instance(), &quitEvent));
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::cancel);
    EXPECT_EQ(rig.defaults.writesOf("usageStats.v1"), 0);
    EXPECT_TRUE(exits.empty());

    // quit() opens the gate, saves the usage statistics once and then exits with status 0. After
    // that the same Quit event passes the filter.
    AppDelegate::quit();
    EXPECT_TRUE(AppDelegate::allowsExplicitTermination());
    EXPECT_EQ(rig.defaults.writesOf("usageStats.v1"), 1) << "saved before the end";
    EXPECT_EQ(exits, std::vector<int> { 0 });
    EXPECT_FALSE(delegate->eventFilter(QCoreApplication::instance(), &quitEvent)) << "the gate is open now";
}

TEST_F(AppDelegateTest, SignalsAndTheSessionsEndSaveAndEndNormally)
{
    launch();
    // Signal 15 is SIGTERM. It saves and exits with 0 without opening the explicit-termination
    // gate.
    delegate->handleTerminationSignal(15);
    EXPECT_EQ(rig.defaults.writesOf("usageStats.v1"), 1);
    EXPECT_EQ(exits, std::vector<int> { 0 });

    exits.clear();
    QEvent quitEvent(QEvent::Quit);
    // The session's end saves again, bringing the count to 2, and lets the session's own Quit
    // through. The explicit allowance stays off because no command of the program ran.
    delegate->handleSessionEnd();
    EXPECT_EQ(rig.defaults.writesOf("usageStats.v1"), 2);
    EXPECT_FALSE(delegate->eventFilter(QCoreApplication::instance(), &quitEvent)) << "the session's quit passes";
    EXPECT_FALSE(AppDelegate::allowsExplicitTermination()) << "no own command ran";
}

// Whatever asks for the end, and however often (a session manager's SIGTERM and SIGHUP, Quit pressed
// while a signal's end is under way, the session's quit after its end), the end runs once.
TEST_F(AppDelegateTest, TheEndRunsOnceWhateverAsksForIt)
{
    launch();
    // A SIGTERM, a SIGHUP (signal 1), quit() and a Quit event all arrive. Only the first one runs
    // the end: one exit and one write.
    delegate->handleTerminationSignal(15);
    delegate->handleTerminationSignal(1);
    AppDelegate::quit();
    QEvent quitEvent(QEvent::Quit);
    delegate->eventFilter(QCoreApplication::instance(), &quitEvent);
    EXPECT_EQ(exits, std::vector<int> { 0 });
    EXPECT_EQ(rig.defaults.writesOf("usageStats.v1"), 1);
}

TEST_F(AppDelegateTest, RelaunchStartsTheHelperThenEnds)
{
    launch();
    AppDelegate::relaunch();
    ASSERT_EQ(launcher.starts.size(), 1u);
    // The helper is a shell script. Its argument 1 holds the script, which waits on process 4242
    // with kill -0, and its argument 3 carries the executable path to start again.
    EXPECT_EQ(launcher.starts[0].program, "/bin/sh");
    EXPECT_EQ(launcher.starts[0].arguments.value(3), "/opt/tavirel/bin/tavirel");
    EXPECT_TRUE(launcher.starts[0].arguments.value(1).contains("kill -0 4242"));
    EXPECT_TRUE(AppDelegate::allowsExplicitTermination());
    EXPECT_EQ(exits, std::vector<int> { 0 });
}

TEST_F(AppDelegateTest, ARelaunchHelperThatCannotStartLeavesTheProgramRunning)
{
    launch();
    // The fake launcher reports this failure text. The delegate must then log it, post it and
    // leave the gate closed and the process running.
    launcher.failure = QStringLiteral("No such file or directory");
    Log::Capture log;
    AppDelegate::relaunch();
    EXPECT_TRUE(log.contains("Relaunch helper failed to start: No such file or directory"));
    EXPECT_FALSE(AppDelegate::allowsExplicitTermination());
    EXPECT_TRUE(exits.empty());
    ASSERT_EQ(notifications->posted.size(), 1u) << "said where the person who asked for the restart looks";
    EXPECT_EQ(notifications->posted[0].summary, "Tavirel Cannot Restart");
    EXPECT_EQ(notifications->posted[0].body, "Tavirel cannot start itself again: the helper that starts it again failed to start (No such "
                                             "file or directory). Quit Tavirel and start it again yourself.");
}

// A relaunch that would start nothing (no path, or one that is not UTF-8, which the helper's arguments
// cannot carry) is not begun: no helper, the program keeps running, and the refusal is said.
TEST_F(AppDelegateTest, ARelaunchThatWouldStartNothingIsRefusedAndSaid)
{
    const struct {
        const char* what;
        QString path;
        const char* why;
    } cases[] = {
        { "a path that is not UTF-8", PathName::fromBytes("/opt/caf\xe9/bin/tavirel"),
          "its program's path /opt/caf$'\\xe9'/bin/tavirel holds bytes that are not UTF-8, which cannot be handed on to start it" },
        { "no path", QString(), "the path of its program cannot be read" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The path must be set before launch(), because make() copies it into the Platform. Each
        // case builds a fresh delegate and resets it at the end.
        executablePath = c.path;
        // The notification list is shared across cases, so it is emptied before each launch.
        // Otherwise the one-notification check would count the earlier case's notification too.
        notifications->posted.clear();
        launch();
        // The capture opens after launch, so the log only holds what the relaunch attempt wrote.
        Log::Capture log;
        AppDelegate::relaunch();
        EXPECT_TRUE(launcher.starts.empty()) << "no helper";
        EXPECT_FALSE(AppDelegate::allowsExplicitTermination());
        EXPECT_TRUE(exits.empty());
        EXPECT_TRUE(log.contains(QStringLiteral("Tavirel cannot start itself again: ") + c.why)) << log.lines().join('\n').toStdString();
        ASSERT_EQ(notifications->posted.size(), 1u);
        EXPECT_EQ(notifications->posted[0].body.toStdString(),
            (QStringLiteral("Tavirel cannot start itself again: ") + c.why + ". Quit Tavirel and start it again yourself.").toStdString());
        delegate.reset();
    }
}

TEST_F(AppDelegateTest, AnUpdatesAllowanceOnlyOpensTheGate)
{
    launch();
    // The update allowance only opens the gate: nothing exits and nothing is saved here. A later
    // terminate request is answered now instead of cancel.
    AppDelegate::allowTerminationForUpdate();
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(delegate->applicationShouldTerminate(), AppDelegate::TerminateReply::now);
}
