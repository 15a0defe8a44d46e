/*
 * Tests the coordinator that opens a permission panel through a privacy guide and polls on a
 * virtual scheduler until the permission is granted or the panel is closed. After either, it
 * refreshes once. A Touchpad Access grant without raw trackpad input then asks to relaunch, or
 * during the tour relaunches at once and notes it for the tour's end. CoordinatorRig wires the
 * coordinator to a memory guide and a virtual scheduler. Its callbacks count refreshes and
 * relaunches, report raw trackpad readiness and tour visibility, and record each relaunch prompt
 * along with whether the panel was still open when it appeared.
 */
#include "Services/PermissionFlowCoordinator.h"

#include "Platform/Log/Log.h"
#include "Platform/Session/MemoryPrivacyGuide.h"

#include <gtest/gtest.h>

#include <vector>
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

namespace {

struct CoordinatorRig {
    VirtualScheduler scheduler;
    MemoryPrivacyGuide guide;
    int refreshes = 0;
    int relaunches = 0;
    bool rawTrackpadReady = false;
    bool showOnboarding = false;
    bool answerRestart = true;
    std::vector<PermissionFlowRelaunchPrompt> alerts;
    int alertsOverThePanel = 0;
    // Callbacks in order: refresh, raw trackpad readiness, tour visibility, relaunch, an empty
    // handler, and the relaunch prompt, which returns the person's choice.
    PermissionFlowCoordinator coordinator { guide, scheduler,
        { [this] { ++refreshes; }, [this] { return rawTrackpadReady; }, [this] { return showOnboarding; },
            [this] { ++relaunches; }, [] { },
            [this](const PermissionFlowRelaunchPrompt& prompt) {
                alerts.push_back(prompt);
                // The tests expect this to stay 0, which proves the panel is closed before any
                // prompt appears.
                alertsOverThePanel += guide.panelOpen ? 1 : 0;
                return answerRestart;
            } } };

    // Registering the status lets the guide's input-monitoring grant flag count; one test clears
    // the registration to show the opposite.
    CoordinatorRig() { guide.registerInputMonitoringStatus(); }
    // One poll: the timer fires and the queued tick runs on the next turn.
    void poll(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            scheduler.advance(PermissionFlowCoordinator::pollInterval);
            // The timer only queues the tick, so the queued turn must run before the poll's
            // effects can be checked.
            scheduler.runNextTurns();
        }
    }
};

// Passed to start and expected back unchanged as the guide request's source frame.
const QRectF source(484, 284, 32, 32);

} // namespace

TEST(PermissionFlowCoordinator, TheHandOffWaitsForThePersonWithoutATimeLimit)
{
    for (const PermissionPane pane : { PermissionPane::accessibility, PermissionPane::inputMonitoring }) {
        CoordinatorRig rig;
        rig.coordinator.start(pane, source);
        ASSERT_EQ(rig.guide.requests.size(), 1u);
        EXPECT_EQ(rig.guide.requests[0].sourceFrame, source);
        // A minute of typing in a terminal: the panel is open, nothing is granted yet.
        rig.poll(150);
        EXPECT_TRUE(rig.coordinator.isMonitoring()) << rawName(pane);
        EXPECT_TRUE(rig.guide.panelOpen);
        EXPECT_EQ(rig.guide.closeCalls, 0);
        EXPECT_EQ(rig.refreshes, 0);
        EXPECT_TRUE(rig.alerts.empty());
    }
}

TEST(PermissionFlowCoordinator, AKeyControlGrantClosesTheFlowWithoutARestart)
{
    // With or without the tour, a Key Control grant closes the panel, refreshes once, and neither
    // prompts nor notes a relaunch.
    for (const bool tour : { false, true }) {
        CoordinatorRig rig;
        rig.showOnboarding = tour;
        Log::Capture log;
        rig.coordinator.start(PermissionPane::accessibility, source);
        rig.poll();
        rig.guide.accessibilityGranted = true;
        rig.poll();

        EXPECT_FALSE(rig.guide.panelOpen);
        EXPECT_FALSE(rig.coordinator.isMonitoring());
        EXPECT_EQ(rig.coordinator.pane(), std::nullopt);
        EXPECT_EQ(rig.refreshes, 1);
        EXPECT_TRUE(rig.alerts.empty()) << "the grant works in this process";
        EXPECT_EQ(rig.relaunches, 0);
        EXPECT_FALSE(rig.coordinator.consumeOnboardingRelaunch());
        EXPECT_TRUE(log.contains("Permission accessibility granted — closing flow"));
    }
}

TEST(PermissionFlowCoordinator, ATouchpadGrantAsksToRestartOnlyWithoutRawTouchpadInputAndOnceThePanelIsGone)
{
    for (const bool raw : { true, false }) {
        for (const bool restart : { true, false }) {
            CoordinatorRig rig;
            rig.rawTrackpadReady = raw;
            rig.answerRestart = restart;
            rig.coordinator.start(PermissionPane::inputMonitoring, source);
            rig.guide.inputMonitoringGranted = true;
            Log::Capture log;
            rig.poll();
            EXPECT_EQ(rig.refreshes, 1);
            EXPECT_FALSE(rig.guide.panelOpen);
            EXPECT_EQ(rig.alertsOverThePanel, 0);
            // With raw trackpad input ready the grant already works, so no prompt appears; without
            // it, one prompt appears and a relaunch happens only if Restart is chosen.
            if (raw) {
                EXPECT_TRUE(rig.alerts.empty());
                EXPECT_EQ(rig.relaunches, 0);
                continue;
            }
            ASSERT_EQ(rig.alerts.size(), 1u);
            EXPECT_EQ(rig.alerts[0],
                (PermissionFlowRelaunchPrompt { "Restart Tavirel",
                    "Touchpad Access is now granted. Restart Tavirel so the change takes effect.", { "Restart Now", "Later" } }));
            EXPECT_EQ(rig.relaunches, restart ? 1 : 0);
            EXPECT_EQ(log.contains("User chose to relaunch after granting inputMonitoring"), restart);
        }
    }
}

TEST(PermissionFlowCoordinator, InputMonitoringReadsUngrantedUntilItsStatusIsRegistered)
{
    CoordinatorRig rig;
    // Without a registered status, the grant flag reads as not granted, so polling continues until
    // the status is registered.
    rig.guide.inputMonitoringRegistered = false;
    rig.guide.inputMonitoringGranted = true;
    rig.coordinator.start(PermissionPane::inputMonitoring, source);
    rig.poll(3);
    EXPECT_TRUE(rig.coordinator.isMonitoring());
    rig.guide.registerInputMonitoringStatus();
    rig.poll();
    EXPECT_FALSE(rig.coordinator.isMonitoring());
}

TEST(PermissionFlowCoordinator, ThePanelClosedByThePersonEndsTheFlowAndReadsThePermissionsAgain)
{
    // Closed without a grant: no restart is asked for. Closed right after a grant the poll had not
    // seen yet: the grant still counts, and only a Touchpad Access grant asks for a restart.
    for (const PermissionPane pane : { PermissionPane::inputMonitoring, PermissionPane::accessibility }) {
        for (const bool grantedMeanwhile : { false, true }) {
            SCOPED_TRACE(std::string(rawName(pane)) + (grantedMeanwhile ? " granted" : " not granted"));
            CoordinatorRig rig;
            Log::Capture log;
            rig.coordinator.start(pane, source);
            rig.poll(5);
            // The person closes the panel, and the grant flag is set between two polls, before the
            // coordinator has seen it.
            rig.guide.panelOpen = false;
            (pane == PermissionPane::inputMonitoring ? rig.guide.inputMonitoringGranted : rig.guide.accessibilityGranted)
                = grantedMeanwhile;
            rig.poll();
            EXPECT_FALSE(rig.coordinator.isMonitoring());
            EXPECT_EQ(rig.refreshes, 1);
            const bool asks = grantedMeanwhile && pane == PermissionPane::inputMonitoring;
            EXPECT_EQ(rig.alerts.size(), asks ? 1u : 0u);
            EXPECT_EQ(rig.relaunches, asks ? 1 : 0);
            // The "closed" log appears only when nothing was granted; a grant noticed on the same
            // poll takes the grant path instead.
            EXPECT_EQ(log.contains("Permission help closed — ending flow"), !grantedMeanwhile);
        }
    }
}

TEST(PermissionFlowCoordinator, DuringTheTourARelaunchHappensAtOnceAndIsNotedOnce)
{
    CoordinatorRig rig;
    rig.showOnboarding = true;
    rig.coordinator.start(PermissionPane::inputMonitoring, source);
    rig.guide.inputMonitoringGranted = true;
    // During the tour the relaunch happens at once, without a prompt, and is noted for
    // consumeOnboardingRelaunch.
    rig.poll();
    EXPECT_FALSE(rig.guide.panelOpen);
    EXPECT_EQ(rig.relaunches, 1);
    EXPECT_TRUE(rig.alerts.empty());
    // The relaunch did not end this process (its helper could not start): the tour's end asks again.
    EXPECT_TRUE(rig.coordinator.consumeOnboardingRelaunch());
    EXPECT_FALSE(rig.coordinator.consumeOnboardingRelaunch());
}

TEST(PermissionFlowCoordinator, CancelClosesThePanelStopsPollingAndIgnoresALaterGrant)
{
    CoordinatorRig rig;
    rig.showOnboarding = true;
    rig.coordinator.start(PermissionPane::inputMonitoring, source);
    rig.poll();
    // After cancel, a later grant causes no refresh, no relaunch and no noted tour relaunch.
    rig.coordinator.cancel();
    EXPECT_FALSE(rig.guide.panelOpen);
    EXPECT_FALSE(rig.coordinator.isMonitoring());
    rig.guide.inputMonitoringGranted = true;
    rig.poll(5);
    EXPECT_EQ(rig.refreshes, 0);
    EXPECT_EQ(rig.relaunches, 0);
    EXPECT_FALSE(rig.coordinator.consumeOnboardingRelaunch());
}

TEST(PermissionFlowCoordinator, ANewStartReplacesTheOpenHandOff)
{
    CoordinatorRig rig;
    rig.coordinator.start(PermissionPane::inputMonitoring, source);
    rig.poll();
    // A second start switches the pane without closing the earlier panel, and still leaves exactly
    // one poll timer pending.
    rig.coordinator.start(PermissionPane::accessibility, QRectF(0, 0, 32, 32));
    EXPECT_EQ(rig.coordinator.pane(), PermissionPane::accessibility);
    EXPECT_EQ(rig.guide.closeCalls, 0) << "the earlier panel stays open";
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "one poll timer";
}

TEST(PermissionFlowCoordinator, PermissionNames)
{
    // These are the display names used for the two panes, as in the restart prompt text.
    EXPECT_EQ(PermissionFlowCoordinator::permissionName(PermissionPane::accessibility), "Key Control");
    EXPECT_EQ(PermissionFlowCoordinator::permissionName(PermissionPane::inputMonitoring), "Touchpad Access");
}
