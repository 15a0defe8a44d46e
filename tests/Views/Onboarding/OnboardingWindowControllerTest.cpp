/*
 * Exercises the onboarding window controller against fakes, with no real screen or clock. The
 * fixture builds the controller from an Environment wired to the test's scheduler, in-memory
 * screens, fake workspace, a recording permission flow and lambdas that log relaunches and
 * activation policies. Each test turns the tour on or off through the model, advances the
 * scheduler to step fades and moves, and posts workspace events to report screen changes.
 * makeController must run before the model is toggled, since the controller only reacts to changes
 * it sees.
 */
#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Core/OnboardingWindowGeometry.h"
#include "Platform/Display/MemoryScreens.h"
#include "Platform/Session/FakeWorkspace.h"
#include "Views/Onboarding/OnboardingCloseButton.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Onboarding/OnboardingWindowController.h"
#include "support/QtWarningFailure.h"

#include <QKeyEvent>

using namespace tavirel;
using P = OnboardingWindowPresentation;

namespace {

// Keeps every start with its pane and source rectangle, in call order, so a test can check both
// when and where the guide began.
struct RecordingPermissionFlow final : PermissionFlowCoordinating {
    void start(PermissionPane pane, const QRectF& source) override { starts.push_back({ pane, source }); }
    void cancel() override { ++cancels; }
    std::vector<std::pair<PermissionPane, QRectF>> starts;
    int cancels = 0;
};

// The laptop's screen and, to its right, a larger one under the pointer.
const ScreenFrames laptop { QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875) };
// Each entry is the whole frame, then the visible frame; the external visible frame is 40 points
// shorter at the bottom.
const ScreenFrames external { QRect(1440, 0, 1920, 1080), QRect(1440, 0, 1920, 1040) };

class OnboardingWindowControllerTest : public test::OnboardingTest {
protected:
    OnboardingWindowController& makeController()
    {
        model();
        OnboardingWindowController::Environment env;
        env.scheduler = &scheduler;
        env.screens = &screens;
        env.workspace = &workspace;
        env.notifications = &rig.notifications;
        env.haptics = &haptics;
        env.pictures = test::builtPictures();
        env.applicationWindows = [this] { return applicationWindows; };
        // Hands back the pending flag and clears it in one step, so a test can tell whether the
        // controller consumed the relaunch request.
        env.consumeOnboardingRelaunch = [this] { return std::exchange(relaunchPending, false); };
        env.relaunch = [this] { ++relaunches; };
        env.setActivationPolicy = [this](ApplicationActivationPolicy policy) { policies.push_back(policy); };
        controller = std::make_unique<OnboardingWindowController>(model(), flow, std::move(env));
        return *controller;
    }
    void TearDown() override
    {
        // The controller goes first, while the model and fakes it points at still exist; flushing
        // deferred deletes then removes windows scheduled with deleteLater before the base tears
        // down.
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OnboardingTest::TearDown();
    }

    void pressEscape()
    {
        ASSERT_TRUE(controller->view());
        // Sent straight to the view and handled synchronously, so no focus or event loop is
        // needed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(controller->view(), &press);
    }

    static QRect windowedFrame(const ScreenFrames& screen)
    {
        // The expected windowed frame comes from the same geometry function the controller uses,
        // fed the screen's visible frame.
        return OnboardingWindowController::toRect(OnboardingWindowGeometry::frame(
            P::windowed, OnboardingWindowController::toScreenRect(screen.visibleFrame)));
    }

    // The pointer at (2000, 500) lies inside the external screen (x 1440 to 3360), so the tour
    // opens there.
    MemoryScreens screens { { laptop, external }, QPoint(2000, 500) };
    FakeWorkspace workspace;
    RecordingPermissionFlow flow;
    QList<QWidget*> applicationWindows;
    bool relaunchPending = false;
    int relaunches = 0;
    std::vector<ApplicationActivationPolicy> policies;
    std::unique_ptr<OnboardingWindowController> controller;
};

} // namespace

TEST_F(OnboardingWindowControllerTest, OpensOnceOverTheScreenUnderThePointerAndFadesIn)
{
    makeController();
    EXPECT_FALSE(controller->window());
    model().setShowOnboarding(true);
    OnboardingWindow* window = controller->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->geometry(), external.frame);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowOpacity(), 0.0);
    EXPECT_EQ(policies, (std::vector { ApplicationActivationPolicy::regular }));
    // The fade-in takes more than 0.2 and at most 0.4 seconds of scheduler time.
    scheduler.advance(0.2);
    EXPECT_GT(window->windowOpacity(), 0.0);
    EXPECT_LT(window->windowOpacity(), 1.0);
    scheduler.advance(0.2);
    EXPECT_EQ(window->windowOpacity(), 1.0);

    // A repeated request reuses the window and leaves it full screen.
    model().setShowOnboarding(true);
    EXPECT_EQ(controller->window(), window) << "one window only";
    EXPECT_FALSE(controller->presentation().isWindowed());
}

TEST_F(OnboardingWindowControllerTest, EscapeShrinksTheTourIntoItsWindowOnceAndNeverCloses)
{
    makeController();
    model().setShowOnboarding(true);
    settle(1);
    pressEscape();
    EXPECT_TRUE(controller->isTransitioningToWindowed());
    EXPECT_TRUE(controller->presentation().isWindowed());
    // The move takes more than 0.19 seconds: midway the width lies between the windowed 1040 and
    // the full 1920.
    scheduler.advance(0.19);
    const QRect midway = controller->window()->geometry();
    EXPECT_LT(midway.width(), external.frame.width());
    EXPECT_GT(midway.width(), 1040);
    scheduler.advance(0.2);
    EXPECT_FALSE(controller->isTransitioningToWindowed());
    EXPECT_EQ(controller->windowPresentation(), P::windowed);
    // 1040 × 780 centred in the external visible frame: x = 1440 + (1920 − 1040) / 2 = 1880, y =
    // (1040 − 780) / 2 = 130.
    EXPECT_EQ(controller->window()->geometry(), QRect(1880, 130, 1040, 780));
    EXPECT_EQ(controller->view()->windowCornerRadius(), 24);

    // A second Escape changes nothing: same frame, window still visible, tour still on.
    pressEscape();
    scheduler.advance(0.5);
    EXPECT_EQ(controller->window()->geometry(), QRect(1880, 130, 1040, 780));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(model().showOnboarding());
}

// From full screen the guide starts only once the move is over, from the windowed tour's centre;
// requests made meanwhile all run then, in order. In the window it starts at once.
TEST_F(OnboardingWindowControllerTest, PermissionRequestsWaitBehindTheMove)
{
    makeController();
    model().setShowOnboarding(true);
    settle(1);
    // The first request starts the move at time 0; the second comes 0.1 later. At 0.3 neither has
    // run, at 0.4 both have, in order.
    controller->performPermissionHandoff(PermissionPane::inputMonitoring);
    scheduler.advance(0.1);
    controller->performPermissionHandoff(PermissionPane::accessibility);
    scheduler.advance(0.2);
    EXPECT_TRUE(flow.starts.empty());
    EXPECT_EQ(controller->waitingCompletions(), 2u);
    scheduler.advance(0.1);
    // A 32-point square at the window's centre: 1880 + 520 − 16 and 130 + 390 − 16.
    const QRectF centre(1880 + 520 - 16, 130 + 390 - 16, 32, 32);
    ASSERT_EQ(flow.starts.size(), 2u);
    EXPECT_EQ(flow.starts[0], std::make_pair(PermissionPane::inputMonitoring, centre));
    EXPECT_EQ(flow.starts[1], std::make_pair(PermissionPane::accessibility, centre));

    // The tour is now windowed and still, so the guide starts without waiting.
    controller->performPermissionHandoff(PermissionPane::accessibility);
    EXPECT_EQ(flow.starts.size(), 3u);
}

// With no screen the tour used to give up for good while the model still said it showed.
TEST_F(OnboardingWindowControllerTest, WithoutAScreenTheTourWaitsForOne)
{
    // Said once on the console, for whoever wonders why no window came.
    test::ExpectedQtWarning noScreen(QStringLiteral("No screen to place an overlay on"));
    // No screens: the controller waits instead of opening, and a hand-off asked meanwhile is
    // dropped rather than queued.
    screens.setScreens({ });
    makeController();
    model().setShowOnboarding(true);
    EXPECT_FALSE(controller->window());
    EXPECT_TRUE(controller->isWaitingForScreen());
    EXPECT_TRUE(model().showOnboarding());
    controller->performPermissionHandoff(PermissionPane::accessibility);
    EXPECT_EQ(controller->waitingCompletions(), 0u);
    EXPECT_TRUE(flow.starts.empty()) << "no window, no guide";

    screens.setScreens({ laptop });
    // The screen-change event is what makes the waiting controller try again.
    workspace.post(WorkspaceEvent::screenParametersDidChange);
    ASSERT_TRUE(controller->window());
    EXPECT_EQ(controller->window()->geometry(), laptop.frame);
    EXPECT_FALSE(controller->isWaitingForScreen());

    // A tour closed while it waited does not open later.
    model().setShowOnboarding(false);
    // Lets the fade-out finish before the tour is asked for again.
    settle(1);
    screens.setScreens({ });
    model().setShowOnboarding(true);
    // Turned off again while still waiting, so the later screen must not open it.
    model().setShowOnboarding(false);
    screens.setScreens({ laptop });
    workspace.post(WorkspaceEvent::screenParametersDidChange);
    EXPECT_FALSE(controller->window());
}

TEST_F(OnboardingWindowControllerTest, FinishingRelaunchesOnlyWhenTheGuideAskedAndTheTourWasFinished)
{
    makeController();
    // The argument passed to finishOnboarding, whether a relaunch was pending, and the relaunch
    // count expected; only true with true relaunches.
    struct Row {
        bool relaunchIfNeeded;
        bool pending;
        int relaunches;
    };
    for (const Row& row : { Row { true, true, 1 }, Row { true, false, 0 }, Row { false, true, 0 }, Row { false, false, 0 } }) {
        model().setShowOnboarding(true);
        // A step past the first, so the reset to welcome on finishing is visible.
        model().persistOnboardingStep(OnboardingStep::modifier);
        relaunchPending = row.pending;
        relaunches = 0;
        controller->finishOnboarding(row.relaunchIfNeeded);
        EXPECT_EQ(relaunches, row.relaunches) << row.relaunchIfNeeded << " " << row.pending;
        EXPECT_FALSE(relaunchPending) << "the request is consumed in every case";
        EXPECT_FALSE(model().showOnboarding());
        EXPECT_EQ(model().onboardingStep(), OnboardingStep::welcome);
        // Lets the fade-out end before the next row reopens the tour.
        settle(1);
    }

    // The header's close button ends the tour without a relaunch; finishing a later tour does not
    // relaunch either, since the request was consumed.
    model().setShowOnboarding(true);
    relaunchPending = true;
    relaunches = 0;
    // Closing through the header leaves the pending request in place, yet the later finish with
    // true still does not relaunch.
    controller->view()->header()->closeButton()->click();
    EXPECT_EQ(relaunches, 0);
    EXPECT_FALSE(model().showOnboarding());
    settle(1);
    model().setShowOnboarding(true);
    controller->finishOnboarding(true);
    EXPECT_EQ(relaunches, 0);
}

TEST_F(OnboardingWindowControllerTest, DismissalFadesOutClosesThePlaceholderAndReturnsToTheTray)
{
    QWidget placeholder;
    placeholder.setWindowTitle(QStringLiteral("Tavirel Settings"));
    placeholder.show();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Tavirel Statistics"));
    other.show();
    applicationWindows = { &placeholder, &other };

    // Of the two application windows, only the placeholder is closed; the other stays open.
    makeController(); // created with the tour closed: it closes at once
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_TRUE(other.isVisible());

    model().setShowOnboarding(true);
    settle(1);
    // Shown again so the dismissal below must close it once more.
    placeholder.show();
    // QPointer, since the window may be deleted once the fade ends.
    QPointer<OnboardingWindow> window = controller->window();
    model().setShowOnboarding(false);
    // A permission help opened from the tour stays with the person: its hand-off goes on.
    EXPECT_EQ(flow.cancels, 0);
    EXPECT_FALSE(placeholder.isVisible());
    EXPECT_FALSE(controller->window());
    // The fade-out takes more than 0.15 and at most 0.35 seconds; the controller already reports
    // no window during it.
    scheduler.advance(0.15);
    ASSERT_TRUE(window);
    EXPECT_GT(window->windowOpacity(), 0.0);
    EXPECT_LT(window->windowOpacity(), 1.0);
    scheduler.advance(0.2);
    EXPECT_FALSE(window && window->isVisible());
    // Once the fade ends the program leaves the regular policy it took on opening.
    EXPECT_EQ(policies.back(), ApplicationActivationPolicy::accessory);

    // A tour reopened during a fade keeps the program a regular application when the fade ends.
    model().setShowOnboarding(true);
    settle(1);
    model().setShowOnboarding(false);
    scheduler.advance(0.1);
    // Reopened 0.1 into the fade-out; the late end of that fade must not switch the program to
    // accessory.
    model().setShowOnboarding(true);
    policies.clear();
    scheduler.advance(0.5);
    EXPECT_TRUE(controller->window());
    EXPECT_TRUE(std::find(policies.begin(), policies.end(), ApplicationActivationPolicy::accessory) == policies.end());
}

TEST_F(OnboardingWindowControllerTest, AScreenChangeLaysTheWindowOnItsScreenAgain)
{
    makeController();
    model().setShowOnboarding(true);
    settle(1);
    // A larger screen takes the external one's place at the same origin, so the pointer is still
    // on it.
    const ScreenFrames larger { QRect(1440, 0, 2560, 1440), QRect(1440, 0, 2560, 1400) };
    screens.setScreens({ laptop, larger });
    workspace.post(WorkspaceEvent::screenParametersDidChange);
    EXPECT_EQ(controller->window()->geometry(), larger.frame);
    pressEscape();
    settle(1);
    // The windowed frame is worked out from the new screen, not the one the tour first opened on.
    EXPECT_EQ(controller->window()->geometry(), windowedFrame(larger));
}
