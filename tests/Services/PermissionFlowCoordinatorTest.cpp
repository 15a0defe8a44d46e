#include "Services/PermissionFlowCoordinator.h"

#include "Platform/Log/Log.h"
#include "Platform/Session/MemoryPrivacyGuide.h"
#include "Services/PermissionFlowRelaunchPolicy.h"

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
    PermissionFlowCoordinator coordinator { guide, scheduler,
        { [this] { ++refreshes; }, [this] { return rawTrackpadReady; }, [this] { return showOnboarding; },
            [this] { ++relaunches; }, [] { },
            [this](const PermissionFlowRelaunchPrompt& prompt) {
                alerts.push_back(prompt);
                return answerRestart;
            } } };

    CoordinatorRig() { guide.registerInputMonitoringStatus(); }
    // One poll: the timer fires and the queued tick runs on the next turn.
    void poll(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            scheduler.advance(PermissionFlowCoordinator::pollInterval);
            scheduler.runNextTurns();
        }
    }
};

const QRectF source(484, 284, 32, 32);

} // namespace

TEST(PermissionFlowRelaunchPolicy, GrantOrAStaleAccessibilityGrantAsksForARelaunch)
{
    using P = PermissionPane;
    using R = PermissionFlowRelaunchReason;
    struct Case {
        P pane;
        bool granted;
        bool sawSettings;
        std::optional<R> reason;
    };
    const Case cases[] = {
        { P::accessibility, true, false, R::confirmedGrant },
        { P::inputMonitoring, true, true, R::confirmedGrant },
        { P::accessibility, false, true, R::possibleStaleAccessibilityGrant },
        { P::accessibility, false, false, std::nullopt },
        { P::inputMonitoring, false, true, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PermissionFlowRelaunchPolicy::reason(c.pane, c.granted, c.sawSettings), c.reason)
            << rawName(c.pane) << c.granted << c.sawSettings;
}

TEST(PermissionFlowCoordinator, AGrantClosesTheFlowAtTheNextPollAndAsksToRestart)
{
    for (const bool restart : { true, false }) {
        CoordinatorRig rig;
        rig.answerRestart = restart;
        Log::Capture log;
        rig.coordinator.start(PermissionPane::accessibility, source);
        ASSERT_EQ(rig.guide.requests.size(), 1u);
        EXPECT_EQ(rig.guide.requests[0].sourceFrame, source);
        rig.poll();
        EXPECT_TRUE(rig.coordinator.isMonitoring());

        rig.guide.accessibilityGranted = true;
        rig.poll();

        EXPECT_FALSE(rig.guide.panelOpen);
        EXPECT_FALSE(rig.coordinator.isMonitoring());
        EXPECT_EQ(rig.coordinator.pane(), std::nullopt);
        EXPECT_EQ(rig.refreshes, 1);
        ASSERT_EQ(rig.alerts.size(), 1u);
        EXPECT_EQ(rig.alerts[0],
            (PermissionFlowRelaunchPrompt { "Restart Tavirel",
                "Key Control is now granted. Restart Tavirel so the change takes effect.", { "Restart Now", "Later" } }));
        EXPECT_EQ(rig.relaunches, restart ? 1 : 0);
        EXPECT_TRUE(log.contains("Permission accessibility granted — closing flow"));
        EXPECT_EQ(log.contains("User chose to relaunch after granting accessibility"), restart);
    }
}

TEST(PermissionFlowCoordinator, InputMonitoringGrantRelaunchesOnlyWithoutRawTouchpadInput)
{
    for (const bool raw : { true, false }) {
        CoordinatorRig rig;
        rig.rawTrackpadReady = raw;
        rig.coordinator.start(PermissionPane::inputMonitoring, source);
        rig.guide.inputMonitoringGranted = true;
        rig.poll();
        EXPECT_EQ(rig.refreshes, 1);
        EXPECT_FALSE(rig.guide.panelOpen);
        if (raw) {
            EXPECT_TRUE(rig.alerts.empty());
        } else {
            ASSERT_EQ(rig.alerts.size(), 1u);
            EXPECT_TRUE(rig.alerts[0].informativeText.startsWith("Touchpad Access is now granted."));
        }
    }
}

TEST(PermissionFlowCoordinator, InputMonitoringReadsUngrantedUntilItsStatusIsRegistered)
{
    CoordinatorRig rig;
    rig.guide.inputMonitoringRegistered = false;
    rig.guide.inputMonitoringGranted = true;
    rig.coordinator.start(PermissionPane::inputMonitoring, source);
    rig.poll(3);
    EXPECT_TRUE(rig.coordinator.isMonitoring());
    rig.guide.registerInputMonitoringStatus();
    rig.poll();
    EXPECT_FALSE(rig.coordinator.isMonitoring());
}

TEST(PermissionFlowCoordinator, LeavingTheGuideForMoreThanTheGraceEndsTheFlow)
{
    CoordinatorRig rig;
    Log::Capture log;
    rig.coordinator.start(PermissionPane::accessibility, source);
    // Never in front: no time limit.
    rig.poll(100);
    EXPECT_TRUE(rig.coordinator.isMonitoring());

    rig.guide.panelFrontmost = true;
    rig.poll();
    EXPECT_TRUE(rig.coordinator.sawSettingsFrontmost());
    // Away for 1.2 s, then back: still open.
    rig.guide.panelFrontmost = false;
    rig.poll(3);
    EXPECT_TRUE(rig.coordinator.isMonitoring());
    rig.guide.panelFrontmost = true;
    rig.poll();
    // Away for more than 1.5 s: the fourth poll is 1.6 s after the last sighting.
    rig.guide.panelFrontmost = false;
    rig.poll(3);
    EXPECT_TRUE(rig.coordinator.isMonitoring()) << "1.2 s away";
    rig.poll();
    EXPECT_FALSE(rig.coordinator.isMonitoring());
    EXPECT_TRUE(log.contains("Settings dismissed — closing flow"));
    EXPECT_EQ(rig.refreshes, 1);
    ASSERT_EQ(rig.alerts.size(), 1u);
    EXPECT_EQ(rig.alerts[0].messageText, "Finish Key Control Setup");
    EXPECT_EQ(rig.alerts[0].informativeText,
        "If you ran the commands for Key Control, restart Tavirel so the change takes effect. If you closed the "
        "permission help without running them, choose Later.");
}

TEST(PermissionFlowCoordinator, ClosingTheGuideAfterItWasInFrontEndsTheFlowWhateverTheGrace)
{
    for (const PermissionPane pane : { PermissionPane::accessibility, PermissionPane::inputMonitoring }) {
        CoordinatorRig rig;
        rig.coordinator.start(pane, source);
        rig.guide.panelFrontmost = true;
        rig.poll();
        rig.guide.panelFrontmost = false;
        rig.guide.panelOpen = false;
        rig.poll();
        EXPECT_FALSE(rig.coordinator.isMonitoring());
        EXPECT_EQ(rig.refreshes, 1);
        // An Input Monitoring hand-off without a grant only re-reads the permissions.
        EXPECT_EQ(rig.alerts.size(), pane == PermissionPane::accessibility ? 1u : 0u) << rawName(pane);
    }
}

TEST(PermissionFlowCoordinator, DuringTheTourARelaunchHappensAtOnceAndIsNotedOnce)
{
    CoordinatorRig rig;
    rig.showOnboarding = true;
    rig.coordinator.start(PermissionPane::accessibility, source);
    rig.guide.accessibilityGranted = true;
    rig.poll();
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
    rig.coordinator.start(PermissionPane::accessibility, source);
    rig.guide.panelFrontmost = true;
    rig.poll();
    rig.coordinator.cancel();
    EXPECT_FALSE(rig.guide.panelOpen);
    EXPECT_FALSE(rig.coordinator.isMonitoring());
    EXPECT_FALSE(rig.coordinator.sawSettingsFrontmost());
    rig.guide.accessibilityGranted = true;
    rig.poll(5);
    EXPECT_EQ(rig.refreshes, 0);
    EXPECT_EQ(rig.relaunches, 0);
    EXPECT_FALSE(rig.coordinator.consumeOnboardingRelaunch());
}

TEST(PermissionFlowCoordinator, ANewStartReplacesTheOpenHandOff)
{
    CoordinatorRig rig;
    rig.coordinator.start(PermissionPane::inputMonitoring, source);
    rig.guide.panelFrontmost = true;
    rig.poll();
    rig.coordinator.start(PermissionPane::accessibility, QRectF(0, 0, 32, 32));
    EXPECT_EQ(rig.coordinator.pane(), PermissionPane::accessibility);
    EXPECT_FALSE(rig.coordinator.sawSettingsFrontmost());
    EXPECT_EQ(rig.guide.closeCalls, 0) << "the earlier panel is not closed first";
    EXPECT_EQ(rig.scheduler.pendingCount(), 1u) << "one poll timer";
}

TEST(PermissionFlowCoordinator, PermissionNames)
{
    EXPECT_EQ(PermissionFlowCoordinator::permissionName(PermissionPane::accessibility), "Key Control");
    EXPECT_EQ(PermissionFlowCoordinator::permissionName(PermissionPane::inputMonitoring), "Touchpad Access");
}
