#include "Views/Lab/UILabController.h"

#include "Core/Clock.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Touchpad/MemoryHaptics.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Services/AppearancePreferences.h"
#include "Services/HapticFeedbackService.h"
#include "Services/UpdaterService.h"
#include "Services/UsageStatsStore.h"
#include "Stores/TavirelModel.h"
#include "Views/Lab/AppKitMenuViewController.h"
#include "Views/Lab/UILabWindow.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Popover/MenuBarContentView.h"
#include "Views/Popover/StatisticsDataActions.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace tavirel;
using tavirel::test::ScopedEnvironment;

namespace {

// A lab on virtual time, its result lines and exit status written down. Switches are set per test
// before present().
class UILabControllerTest : public ::testing::Test {
protected:
    void SetUp() override { SymbolCatalog::installFallbackTheme(); }

    UILabController& lab()
    {
        if (!controller) {
            model = TavirelModel::makeUILabModel(scheduler, clock);
            UILabController::Dependencies d;
            d.model = model.get();
            d.scheduler = &scheduler;
            d.suite = &suite;
            d.notifications = &notifications;
            d.haptics = &haptics;
            d.commands.quit = [this](int status) { statuses.push_back(status); };
            d.out = &out;
            d.err = &err;
            d.exportFolder = exportFolder;
            controller = std::make_unique<UILabController>(std::move(d));
        }
        return *controller;
    }

    VirtualScheduler scheduler;
    FixedClock clock { 1743422400 };
    MemoryDefaults suite;
    NotificationCenter notifications;
    SystemHapticFeedbackService haptics { std::make_shared<MemoryHaptics>() };
    std::unique_ptr<TavirelModel> model;
    std::unique_ptr<UILabController> controller;
    std::ostringstream out;
    std::ostringstream err;
    std::vector<int> statuses;
    QTemporaryDir folder;
    QString exportFolder;
};

} // namespace

// The snapshot is taken at 0.8 s, before the first change at 0.9 s, and the lab quits: no change is
// ever applied.
TEST_F(UILabControllerTest, SnapshotComesBeforeThePlayback)
{
    const std::string path = folder.filePath(QStringLiteral("hud.png")).toStdString();
    const ScopedEnvironment hud("TAVIREL_UI_LAB_HUD_PREVIEW", "1");
    const ScopedEnvironment snapshot("TAVIREL_UI_LAB_SNAPSHOT", path);
    const ScopedEnvironment playback("TAVIREL_UI_LAB_TARGET_PLAYBACK", "brightness");
    lab().present();
    scheduler.advance(0.79);
    EXPECT_TRUE(statuses.empty());
    scheduler.advance(0.01);
    EXPECT_EQ(statuses, std::vector<int> { 0 });
    EXPECT_EQ(out.str(), "UI Lab snapshot: " + path + "\n");
    scheduler.advance(10);
    EXPECT_EQ(model->controlTarget(), ControlTarget::volume);
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(460, 460));
}

// Without a snapshot the changes land at 0.9, 2.0 and 3.1 s and the window stays open.
TEST_F(UILabControllerTest, PlaybackWithoutSnapshotKeepsTheWindowOpen)
{
    const ScopedEnvironment playback("TAVIREL_UI_LAB_TARGET_PLAYBACK", "brightness, actions ,volume");
    const ScopedEnvironment renderer("TAVIREL_UI_RENDERER", "appkit");
    std::vector<std::pair<double, ControlTarget>> seen;
    lab();
    QObject::connect(model.get(), &TavirelModel::controlTargetChanged, [&](ControlTarget target) {
        seen.emplace_back(scheduler.now() - 1000.0, target);
    });
    lab().present();
    scheduler.advance(5);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0].first, 0.9, 1e-9);
    EXPECT_NEAR(seen[1].first, 2.0, 1e-9);
    EXPECT_NEAR(seen[2].first, 3.1, 1e-9);
    EXPECT_EQ(seen[1].second, ControlTarget::actions);
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(lab().window()->isVisible());
}

// Closing the window quits at once, and the changes still pending never land.
TEST_F(UILabControllerTest, ClosingTheWindowQuits)
{
    const ScopedEnvironment playback("TAVIREL_UI_LAB_TARGET_PLAYBACK", "actions");
    lab().present();
    lab().window()->close();
    EXPECT_EQ(statuses, std::vector<int> { 0 });
    scheduler.advance(5);
    EXPECT_EQ(model->controlTarget(), ControlTarget::volume);
    EXPECT_EQ(statuses.size(), 1u);
}

// The smoke test runs on the next turn, excludes playback and snapshot, and fails on any surface but
// the mock-up.
TEST_F(UILabControllerTest, SmokeTestRunsOnTheNextTurnOnlyOnTheMockup)
{
    const ScopedEnvironment smoke("TAVIREL_UI_LAB_SMOKE", "1");
    const ScopedEnvironment renderer("TAVIREL_UI_RENDERER", "appkit");
    const ScopedEnvironment snapshot("TAVIREL_UI_LAB_SNAPSHOT", folder.filePath(QStringLiteral("no.png")).toStdString());
    lab().present();
    EXPECT_TRUE(statuses.empty());
    scheduler.runNextTurns();
    EXPECT_EQ(out.str(), "UI Lab smoke test passed\n");
    EXPECT_EQ(statuses, std::vector<int> { 0 });
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

TEST_F(UILabControllerTest, SmokeTestElsewhereFailsWithStatusOne)
{
    const ScopedEnvironment smoke("TAVIREL_UI_LAB_SMOKE", "1");
    const ScopedEnvironment hud("TAVIREL_UI_LAB_HUD_PREVIEW", "1");
    lab().present();
    scheduler.runNextTurns();
    EXPECT_EQ(err.str(), "UI Lab smoke test failed\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(statuses, std::vector<int> { 1 });
}

// The three-finger overrides are written before the window opens; the update preview puts the lab's
// own, never-started service into its state; the lab's glass preference lives in the lab's suite.
TEST_F(UILabControllerTest, OverridesReachTheLabsOwnCopies)
{
    const ScopedEnvironment action("TAVIREL_UI_LAB_THREE_FINGER_ACTION", "lockComputer");
    const ScopedEnvironment activation("TAVIREL_UI_LAB_THREE_FINGER_ACTIVATION", "tap");
    const ScopedEnvironment update("TAVIREL_UI_LAB_UPDATE_STATE", "downloading");
    lab().present();
    EXPECT_EQ(model->threeFingerAction(), ThreeFingerAction::lockComputer);
    EXPECT_EQ(model->threeFingerActivation(), ThreeFingerActivation::tap);
    EXPECT_FALSE(lab().updater().hasUpdater());
    EXPECT_EQ(lab().updater().presentationState().progress(), 0.42);
    ASSERT_TRUE(lab().updater().availableUpdate());
    EXPECT_EQ(lab().updater().availableUpdate()->displayVersion, "9.9.9");
    lab().updater().performPrimaryAction();
    EXPECT_EQ(lab().updater().presentationState().progress(), 0.42) << "the lab's service has no engine to start";
    lab().appearance().setLiquidGlassEnabled(false);
    EXPECT_EQ(suite.boolValue(QString::fromLatin1(AppearancePreferences::key)), false);
    EXPECT_EQ(lab().window()->windowTitle(), QStringLiteral("Tavirel UI Lab"));
}

TEST_F(UILabControllerTest, OnboardingStepMakesABorderlessBlackWindow)
{
    const ScopedEnvironment step("TAVIREL_UI_LAB_ONBOARDING_STEP", "2");
    const ScopedEnvironment windowed("TAVIREL_UI_LAB_ONBOARDING_WINDOWED", "1");
    const ScopedEnvironment hud("TAVIREL_UI_LAB_HUD_PREVIEW", "1");
    lab().present();
    EXPECT_EQ(lab().plan().surface, UILabSurface::onboarding);
    EXPECT_TRUE(lab().onboardingPresentation().isWindowed());
    ASSERT_TRUE(qobject_cast<OnboardingView*>(lab().window()->content()));
    EXPECT_EQ(qobject_cast<OnboardingView*>(lab().window()->content())->step(), OnboardingStep::volume);
    EXPECT_TRUE(lab().window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(lab().window()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(lab().window()->size(), QSize(1040, 780));
}

// Snapshot failures: an error line on standard error, exit status 1, and no file anywhere.
TEST_F(UILabControllerTest, SnapshotFailuresEndWithStatusOne)
{
    const struct {
        std::string path;
        std::string line;
    } rows[] = {
        { folder.filePath(QStringLiteral("missing/x.png")).toStdString(), "UI Lab: " },
        { "", "UI Lab: snapshot path is empty\n" },
    };
    for (const auto& row : rows) {
        controller.reset();
        statuses.clear();
        err.str("");
        const ScopedEnvironment hud("TAVIREL_UI_LAB_HUD_PREVIEW", "1");
        const ScopedEnvironment snapshot("TAVIREL_UI_LAB_SNAPSHOT", row.path);
        lab().present();
        scheduler.advance(1);
        EXPECT_EQ(err.str().rfind(row.line, 0), 0u) << err.str();
        EXPECT_EQ(err.str().back(), '\n');
        EXPECT_EQ(statuses, std::vector<int> { 1 });
        EXPECT_TRUE(QDir(folder.path()).isEmpty());
    }
}

// A window closed before the smoke test's turn ends the run with no result line.
TEST_F(UILabControllerTest, ClosingBeforeTheSmokeTestsTurnSkipsIt)
{
    const ScopedEnvironment smoke("TAVIREL_UI_LAB_SMOKE", "1");
    const ScopedEnvironment renderer("TAVIREL_UI_RENDERER", "appkit");
    lab().present();
    lab().window()->close();
    scheduler.runNextTurns();
    EXPECT_EQ(out.str() + err.str(), "");
    EXPECT_EQ(statuses, std::vector<int> { 0 });
    EXPECT_TRUE(model->isEnabled()) << "the smoke test never ran";
}

// The popover's statistics actions work on the lab's own copies: the export lands in the lab's
// folder without a dialog, the share image on the lab's clipboard, delete empties the in-memory
// store. Without a folder the export says it is not available instead of failing.
TEST_F(UILabControllerTest, PopoverStatisticsActionsStayInsideTheLab)
{
    exportFolder = folder.path();
    lab().present();
    auto* popover = qobject_cast<MenuBarContentView*>(lab().window()->content());
    ASSERT_TRUE(popover);
    StatisticsDataActions& actions = popover->dataActions();
    model->statsStore().recordPlayPause();

    actions.copyStatsImage();
    EXPECT_EQ(actions.dataStatus(), "Share image copied to the clipboard.");
    EXPECT_EQ(lab().clipboard().writeCount(), 1);

    actions.exportStatistics();
    EXPECT_EQ(actions.dataStatus(), "Statistics exported.");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { StatisticsDataActions::proposedFileName() });

    actions.requestStatsReset();
    actions.answerStatsReset(StatsResetAnswer::deleteStatistics);
    EXPECT_EQ(actions.dataStatus(), "Statistics deleted.");
    EXPECT_EQ(model->statsStore().currentStats().totals().playPauseCount, 0);

    controller.reset();
    exportFolder.clear();
    lab().present();
    auto* again = qobject_cast<MenuBarContentView*>(lab().window()->content());
    ASSERT_TRUE(again);
    again->dataActions().exportStatistics();
    EXPECT_EQ(again->dataActions().dataStatus(), "This action isn\u2019t available here.");
}
