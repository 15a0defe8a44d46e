/*
 * Unit tests for GestureMonitor over GestureMonitorHarness. The harness records output lines,
 * snapshots, changes, detents and play/pause presses, and lets a test drive the clock, the input
 * monitors, workspace notifications, the scheduler and the click tap port. Rotation steps come in
 * through the TrackpadTouchMonitor's onRotation and contact-frame calls, or through system rotate
 * events. A step that goes through writes "input <source>", then "adjust <target> <points>", then
 * "level <target> <value>". At volume, 10 degrees is 3 points (0.03 of a level). At brightness the
 * same step is scaled by 0.45, giving 1.35. The tests cover start and stop, trust-dependent
 * monitors, re-arming after workspace events, typing suppression, volume caching, clamping and
 * mute, the brightness display, the action rate limit, the fallback to rotation events, and
 * three-finger taps and clicks.
 */
#include "Services/GestureMonitor.h"

#include "Platform/Log/Log.h"
#include "Services/AccessibilityBackedMonitorPolicy.h"
#include "Services/MouseClickInterceptor.h"
#include "Services/ThreeFingerClickInterceptionPolicy.h"
#include "Services/TrackpadTouchMonitor.h"
#include "support/GestureMonitorHarness.h"
#include "support/TouchpadHarness.h"

#include <gtest/gtest.h>

using namespace tavirel;
using namespace tavirel::test;
using Lines = std::vector<std::string>;
using Snapshot = ThreeFingerClickContactHistory::Snapshot;

namespace {

// The event kinds of the gesture monitors, used to count how many of those monitors are installed.
constexpr uint64_t gestureMask
    = InputEventMask::rotate | InputEventMask::beginGesture | InputEventMask::endGesture | InputEventMask::leftMouseDown;
const QString contactsSource = QStringLiteral("Touchpad contacts");

class GestureMonitorTest : public ::testing::Test {
protected:
    GestureMonitor& monitor() { return *h.monitor; }
    TrackpadTouchMonitor& touch() { return h.monitor->touchMonitor(); }
    // A rotation step from the contacts at the current time.
    void turn(double degrees, double elapsed = 0.2) { touch().onRotation(degrees, h.clock.now(), elapsed); }
    void keyDown(bool repeat = false) { h.inputs.sendLocal({ InputEventType::keyDown, 0, repeat }); }

    GestureMonitorHarness h;
};

} // namespace

TEST(GestureMonitorPolicies, InterceptOnlyForAnAllowedClickGestureAndStartOnlyWhenTrusted)
{
    // The expected value is true only when `enabled` is true, activation is click and the third
    // argument is true. All eight combinations are checked.
    for (bool enabled : { false, true })
        for (auto activation : { ThreeFingerActivation::click, ThreeFingerActivation::tap })
            for (bool typing : { false, true })
                EXPECT_EQ(ThreeFingerClickInterceptionPolicy::shouldIntercept(enabled, activation, typing),
                    enabled && activation == ThreeFingerActivation::click && typing);
    EXPECT_TRUE(AccessibilityBackedMonitorPolicy::shouldStart(true));
    EXPECT_FALSE(AccessibilityBackedMonitorPolicy::shouldStart(false));
}

TEST_F(GestureMonitorTest, ConstructionInstallsNothingAndTheDefaultsDriveVolume)
{
    Log::Capture log;
    GestureMonitorHarness fresh;
    EXPECT_EQ(fresh.inputs.globalMonitorCount(gestureMask) + fresh.inputs.localMonitorCount(gestureMask), 0);
    EXPECT_EQ(fresh.workspace.observerCount(WorkspaceEvent::didWake), 0);
    EXPECT_EQ(fresh.tap.createCount(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(fresh.monitor->inputBackendDescription(), QString("System rotation events"));
    EXPECT_FALSE(fresh.monitor->hasActiveRawTrackpadInput());

    // No providers installed: enabled on volume, and with the modifier off no key is even asked about.
    monitor().start();
    // 10 degrees at volume: 0.50 + 0.03 = 0.53, reported as 3.00 points.
    turn(10);
    EXPECT_EQ(h.outputs, (Lines { "input Touchpad contacts", "adjust volume 3.00", "level volume 0.530" }));
    // With the modifier setting off, no modifier flags are queried at all.
    EXPECT_EQ(h.inputs.modifierQueries(), 0);
}

TEST_F(GestureMonitorTest, AnUnconfiguredMonitorAnswersPlainValuesNotTheSettingsDefaults)
{
    // The harness installs no providers, so every value here comes from the monitor's own plain
    // fallbacks.
    const GestureMonitor& m = monitor();
    EXPECT_TRUE(m.isEnabled());
    EXPECT_EQ(m.sensitivity(), SensitivityLevel::medium);
    EXPECT_EQ(m.controlTarget(), ControlTarget::volume);
    EXPECT_FALSE(m.modifierEnabled());
    EXPECT_EQ(m.modifierKey(), ModifierKey::alt);
    EXPECT_EQ(m.modifierTarget(), ControlTarget::brightness);
    for (const auto& action : { m.leftAction, m.modifierLeftAction })
        EXPECT_EQ(action(), ZeriAction::arrowLeft);
    for (const auto& action : { m.rightAction, m.modifierRightAction })
        EXPECT_EQ(action(), ZeriAction::arrowRight);
    for (const auto& text : { m.leftCustomShortcut, m.rightCustomShortcut, m.modifierLeftCustomShortcut,
             m.modifierRightCustomShortcut, m.threeFingerCustomShortcut })
        EXPECT_EQ(text(), QString());
    EXPECT_TRUE(m.playPauseGestureEnabled());
    EXPECT_EQ(m.threeFingerActivation(), ThreeFingerActivation::click);
    EXPECT_EQ(m.threeFingerAction(), ThreeFingerAction::playPause);
}

TEST_F(GestureMonitorTest, StartingTwiceInstallsEverySourceOnceAndStopRemovesThem)
{
    monitor().start();
    // A second start installs no second copy of any monitor or observer.
    monitor().start();
    EXPECT_EQ(h.inputs.globalMonitorCount(gestureMask), 1);
    EXPECT_EQ(h.inputs.localMonitorCount(gestureMask), 1);
    EXPECT_EQ(h.inputs.globalMonitorCount(InputEventMask::keyDown), 1);
    EXPECT_EQ(h.inputs.localMonitorCount(InputEventMask::keyDown), 1);
    for (auto event : { WorkspaceEvent::didWake, WorkspaceEvent::screensDidWake, WorkspaceEvent::sessionDidBecomeActive,
             WorkspaceEvent::activeSpaceDidChange, WorkspaceEvent::screenParametersDidChange })
        EXPECT_EQ(h.workspace.observerCount(event), 1);
    EXPECT_TRUE(monitor().clickInterceptor().isActive());
    // Two backend changes are recorded over the two starts.
    EXPECT_EQ(h.backendChanges, 2);

    keyDown();
    EXPECT_EQ(monitor().keyDownTimestamp()->timestamp(), h.clock.now());
    monitor().stop();
    EXPECT_EQ(h.inputs.globalMonitorCount(gestureMask) + h.inputs.localMonitorCount(gestureMask)
            + h.inputs.globalMonitorCount(InputEventMask::keyDown) + h.inputs.localMonitorCount(InputEventMask::keyDown),
        0);
    EXPECT_EQ(h.workspace.observerCount(WorkspaceEvent::didWake), 0);
    EXPECT_FALSE(monitor().clickInterceptor().isActive());
    // stop also resets the key-down time to Uptime::never.
    EXPECT_EQ(monitor().keyDownTimestamp()->timestamp(), Uptime::never);
    monitor().stop(); // nothing left to remove
}

TEST_F(GestureMonitorTest, KeyDownsRecordTheirTimeButRepeatsDoNot)
{
    h.trusted = false;
    monitor().start();
    // While untrusted, only the window-local key monitor is installed.
    EXPECT_EQ(h.inputs.globalMonitorCount(InputEventMask::keyDown), 0) << "the session-wide monitor needs trust";
    EXPECT_EQ(h.inputs.sendLocal({ InputEventType::keyDown }), std::optional<InputEvent>(InputEvent { InputEventType::keyDown }))
        << "delivered to the window unchanged";
    const double first = h.clock.now();
    h.clock.advance(0.3);
    // A repeat leaves the time of the first key-down in place.
    keyDown(true);
    EXPECT_EQ(monitor().keyDownTimestamp()->timestamp(), first);

    h.trusted = true;
    // Refreshing installs the session-wide key monitor and creates the click tap once trust is
    // given.
    monitor().refreshPermissionBackedMonitors();
    EXPECT_EQ(h.inputs.globalMonitorCount(InputEventMask::keyDown), 1);
    EXPECT_EQ(h.tap.successfulCreateCount(), 1);
    h.inputs.sendGlobal({ InputEventType::keyDown });
    EXPECT_EQ(monitor().keyDownTimestamp()->timestamp(), h.clock.now());
}

TEST_F(GestureMonitorTest, RearmingRetriesTrustedSourcesOnceAndForgetsOwnActionsOnWake)
{
    h.trusted = false;
    monitor().start();
    EXPECT_EQ(h.tap.createCount(), 0);
    h.trusted = true;
    monitor().rightAction = [] { return ZeriAction::nextTab; };
    monitor().controlTarget = [] { return ControlTarget::actions; };

    struct Case {
        WorkspaceEvent event;
        bool forgets;
    };
    // activeSpaceDidChange keeps the time of the monitor's own last action. The three wake events
    // clear it to never.
    for (const Case& c : { Case { WorkspaceEvent::activeSpaceDidChange, false }, Case { WorkspaceEvent::didWake, true },
             Case { WorkspaceEvent::screensDidWake, true }, Case { WorkspaceEvent::sessionDidBecomeActive, true } }) {
        h.clock.advance(1);
        // With the actions target, this step performs the right action, nextTab.
        turn(5); // performs nextTab: an own synthetic action
        const double acted = monitor().lastSyntheticActionTime();
        ASSERT_EQ(acted, h.clock.now());
        const int changes = h.backendChanges;
        h.workspace.post(c.event);
        EXPECT_EQ(h.backendChanges, changes) << "the re-arm waits for the next turn";
        h.scheduler.runNextTurns();
        EXPECT_EQ(h.backendChanges, changes + 1);
        EXPECT_EQ(monitor().lastSyntheticActionTime(), c.forgets ? Uptime::never : acted);
    }
    // Four re-arms with trust still give one session-wide key monitor and one tap, so a retry does
    // not install a second copy.
    EXPECT_EQ(h.inputs.globalMonitorCount(InputEventMask::keyDown), 1);
    EXPECT_EQ(h.tap.successfulCreateCount(), 1);

    // A screen change only drops the brightness gesture.
    const int changes = h.backendChanges;
    h.workspace.post(WorkspaceEvent::screenParametersDidChange);
    h.scheduler.runNextTurns();
    // No re-arm and no backend change follows a screen change.
    EXPECT_EQ(h.backendChanges, changes);
}

TEST_F(GestureMonitorTest, ATouchpadPluggedInOrPulledOutIsReportedAsABackendChange)
{
    monitor().start();
    const int changes = h.backendChanges;
    EXPECT_EQ(monitor().inputBackendDescription(), QString("System rotation events"));

    // Plugging in a pad adds contact input on top of the system rotation events, as the new
    // description shows.
    const size_t pad = h.touchpads.plugIn(TouchpadHarness::blankTouchpad(), true);
    GestureMonitorHarness::processMainQueue();
    EXPECT_EQ(h.backendChanges, changes + 1);
    EXPECT_EQ(monitor().inputBackendDescription(), QString("Touchpad contacts + fallback"));

    h.touchpads.unplug(pad);
    GestureMonitorHarness::processMainQueue();
    EXPECT_EQ(h.backendChanges, changes + 2);
    EXPECT_EQ(monitor().inputBackendDescription(), QString("System rotation events"));
}

TEST_F(GestureMonitorTest, ContactFramesPushTheInterceptionStateOnChangeOrWithThreeFingers)
{
    monitor().start();
    // Judge the clicks by a snapshot of our own, so only the pushed state decides.
    monitor().clickInterceptor().setClickSnapshotConsumer([](double at) { return Snapshot { 3, at + 0.4 }; });
    auto port = h.tap.lastPort();
    ASSERT_TRUE(port && port->waitUntilRunning());
    // Sends a press and a release to the tap, and reports whether the press was dropped.
    auto click = [&] {
        const auto verdict = port->send({ ClickTapEventType::leftMouseDown, 1 });
        port->send({ ClickTapEventType::leftMouseUp, 1 });
        return verdict == ClickTapVerdict::drop;
    };

    bool gestureOn = true;
    monitor().playPauseGestureEnabled = [&] { return gestureOn; };
    touch().onContactFrame({ 2, 0 }, h.clock.now());
    EXPECT_TRUE(click()) << "the first frame pushes";
    gestureOn = false;
    // Same peak of 2 as before: no push, so the earlier state (intercept) still holds although the
    // gesture is now off.
    touch().onContactFrame({ 2, 0 }, h.clock.now());
    EXPECT_TRUE(click()) << "the same peak below three pushes nothing";
    // Three fingers push even when nothing changed, so the "off" state arrives now and the click
    // passes.
    touch().onContactFrame({ 3, 0 }, h.clock.now());
    EXPECT_FALSE(click());
    gestureOn = true;
    touch().onContactFrame({ 3, 0 }, h.clock.now());
    EXPECT_TRUE(click()) << "three fingers push on every frame";

    // Typing forbids interception; a restart pushes again at once.
    keyDown();
    // A key-down just before the frame makes the pushed state forbid interception.
    touch().onContactFrame({ 4, 0 }, h.clock.now());
    EXPECT_FALSE(click());
    monitor().start();
    monitor().clickInterceptor().setClickSnapshotConsumer([](double at) { return Snapshot { 3, at + 0.4 }; });
    port = h.tap.lastPort();
    ASSERT_TRUE(port->waitUntilRunning());
    h.clock.advance(1);
    touch().onContactFrame({ 0, 0 }, h.clock.now());
    EXPECT_TRUE(click());
    // The clicks at the first, second, fourth and last checks were dropped, four in all.
    EXPECT_EQ(h.playPausePresses(), 4) << "each swallowed click posted play/pause on the tap's thread";
}

TEST_F(GestureMonitorTest, AnInterceptedClickPostsTheMediaKeyOnTheTapThreadAndReportsOnTheMainThread)
{
    bool enabled = false;
    monitor().isEnabled = [&] { return enabled; };
    monitor().start();
    monitor().clickInterceptor().setClickSnapshotConsumer([](double at) { return Snapshot { 3, at + 0.4 }; });
    auto port = h.tap.lastPort();
    ASSERT_TRUE(port && port->waitUntilRunning());

    // Master switch off: the click is still swallowed, but nothing fires.
    touch().onContactFrame({ 3, 0 }, h.clock.now());
    // The tap still swallows the click while the master switch is off.
    EXPECT_EQ(port->send({ ClickTapEventType::leftMouseDown, 1 }), ClickTapVerdict::drop);
    GestureMonitorHarness::processMainQueue();
    EXPECT_EQ(h.playPausePresses(), 0);
    EXPECT_TRUE(h.outputs.empty());

    enabled = true;
    touch().onContactFrame({ 3, 0 }, h.clock.now());
    EXPECT_EQ(port->send({ ClickTapEventType::leftMouseDown, 1 }), ClickTapVerdict::drop);
    // The media key is pressed inside port->send, before the main queue runs.
    EXPECT_EQ(h.playPausePresses(), 1) << "posted before the main thread heard of it";
    EXPECT_TRUE(h.outputs.empty());
    GestureMonitorHarness::processMainQueue();
    EXPECT_EQ(h.outputs, (Lines { "input Three-finger click", "threeFinger playPause" }));
    EXPECT_EQ(h.playPausePresses(), 1) << "not posted a second time";

    // After the monitor is gone a swallowed click still posts play/pause, and nothing else happens.
    h.monitor.reset();
    EXPECT_EQ(port->send({ ClickTapEventType::leftMouseDown, 1 }), ClickTapVerdict::drop);
    EXPECT_EQ(h.playPausePresses(), 2);
    GestureMonitorHarness::processMainQueue();
    EXPECT_EQ(h.outputs.size(), 2u);
    // Invalidates the port, which outlived the monitor.
    port->invalidate();
}

TEST_F(GestureMonitorTest, LiftingAllFingersEndsTheGestureState)
{
    monitor().controlTarget = [] { return ControlTarget::brightness; };
    monitor().start();
    // 10 degrees at brightness: 0.5 + 0.03 × 0.45 = 0.5135.
    turn(10);
    EXPECT_TRUE(monitor().lastContinuousApplyTime().has_value());
    // The panel is changed elsewhere mid-gesture; the gesture keeps its own running level until the lift.
    h.backlight->levels["eDP-1"] = 0.2f;
    turn(10);
    // The second step continues from 0.5135, not from the 0.2 written elsewhere: 0.5135 + 0.0135 =
    // 0.527.
    EXPECT_NEAR(h.snapshots.back().level, 0.5f + 2 * 0.03f * 0.45f, 1e-5);
    // The lift also clears the time of the monitor's own last action.
    touch().onAllContactsLifted();
    EXPECT_EQ(monitor().lastSyntheticActionTime(), Uptime::never);
    EXPECT_FALSE(monitor().lastContinuousApplyTime().has_value());
    h.backlight->levels["eDP-1"] = 0.2f;
    turn(10);
    EXPECT_NEAR(h.snapshots.back().level, 0.2f + 0.03f * 0.45f, 1e-5) << "the next gesture reads the display afresh";
}

TEST_F(GestureMonitorTest, TinyStepsAndTheMasterSwitchStopEverything)
{
    bool enabled = true;
    monitor().isEnabled = [&] { return enabled; };
    monitor().start();
    // 0.04 degrees is dropped without any output, and starts no gesture.
    turn(0.04);
    EXPECT_TRUE(h.outputs.empty());
    EXPECT_FALSE(monitor().lastContinuousApplyTime().has_value());
    turn(std::nan(""));
    EXPECT_TRUE(h.outputs.empty()) << "a step that is not a number is no step";
    // −0.05 degrees is large enough to count, so the cut lies between 0.04 and 0.05 in magnitude.
    turn(-0.05);
    EXPECT_EQ(h.outputs.front(), "input Touchpad contacts");
    h.outputs.clear();
    enabled = false;
    // With the master switch off, even a 20-degree step writes nothing.
    turn(20);
    EXPECT_TRUE(h.outputs.empty());
}

TEST_F(GestureMonitorTest, TypingSuppressesStepsAndLogsOncePerRun)
{
    monitor().start();
    Log::Capture log;
    keyDown();
    h.clock.advance(0.2);
    // Both steps come 0.2 s after the key and are suppressed, yet only one line is logged for the
    // run.
    turn(5);
    turn(5);
    EXPECT_TRUE(h.outputs.empty());
    EXPECT_EQ(log.lines().filter("Suppressed Touchpad contacts — keyboard used 0.200000s ago").size(), 1);

    // The interception context is asked on every frame and never reaches the info log.
    touch().onContactFrame({ 3, 0 }, h.clock.now());
    EXPECT_FALSE(log.contains("three-finger click interception"));

    h.clock.advance(0.2); // 0.4 s after the key: allowed, and the next suppression logs again
    turn(5);
    // 0.4 s after the key the step goes through, and that ends the suppressed run.
    EXPECT_EQ(h.outputs.front(), "input Touchpad contacts");
    keyDown();
    turn(5);
    // A new key-down starts a new run, which logs again.
    EXPECT_EQ(log.lines().filter("Suppressed Touchpad contacts").size(), 2);
}

TEST_F(GestureMonitorTest, VolumeStepsClampUnmuteAndReuseTheirReadingForHalfASecond)
{
    monitor().start();
    // Sets the speaker's channel-0 volume directly to 0.98.
    h.memoryAudio->setFloat(h.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0), 0.98f);
    // 50/3 degrees is 0.05 of a level. 0.98 + 0.05 is clamped to 1.0, so 2.00 points are reported,
    // the change actually made.
    turn(50.0 / 3.0); // +0.05
    EXPECT_FLOAT_EQ(h.speakerVolume(), 1.0f);
    h.clock.advance(0.1);
    turn(50.0 / 3.0);
    EXPECT_EQ(h.outputs, (Lines { "input Touchpad contacts", "adjust volume 2.00", "level volume 1.000",
                             "input Touchpad contacts", "adjust volume 0.00", "level volume 1.000" }));

    // Reads: steps 0.3 s apart reuse the first reading; a pause of 0.5 s reads again.
    h.memoryAudio->clearCalls();
    h.clock.advance(0.5);
    turn(-5);
    h.clock.advance(0.3);
    turn(-5);
    // The first step after the 0.5 s pause reads the volume, and the step 0.3 s later reuses that
    // reading.
    EXPECT_EQ(h.volumeReads(), 1);
    h.clock.advance(0.5);
    turn(-5);
    EXPECT_EQ(h.volumeReads(), 2);

    // A muted device turned up is unmuted before the write; one turned down to 0 stays muted.
    const auto muteAddress = SystemVolumeService::propertyAddress(AudioObjectConstants::mute, 0);
    // Turning 0.3 up by 10 degrees to 0.33 unmutes the device. Turning 0.02 down by 0.05 to 0
    // leaves it muted. The loop ends at 0.
    for (auto [start, degrees, muted] : { std::tuple { 0.3f, 10.0, false }, std::tuple { 0.02f, -50.0 / 3.0, true } }) {
        h.clock.advance(1);
        h.memoryAudio->setFloat(h.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0), start);
        h.memoryAudio->setUInt32(h.speaker, muteAddress, 1);
        turn(degrees);
        EXPECT_EQ(*h.memoryAudio->uint32Value(h.speaker, muteAddress), muted ? 1u : 0u);
        EXPECT_EQ(h.snapshots.back().isMuted, muted);
    }
    EXPECT_FLOAT_EQ(h.speakerVolume(), 0.0f);
}

// Another mixer put the output at 150 %: a turn up leaves it there (a step of 0 points, the HUD
// saying 150 %), a turn down lowers it from there, not from 100 %; steps within one gesture keep on
// from the level written, and a turn up from a level still above 100 % leaves it again.
TEST_F(GestureMonitorTest, AVolumeAboveFullIsNeverRaisedAndIsLoweredFromWhereItStands)
{
    monitor().start();
    h.memoryAudio->setFloat(h.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0), 1.5f);
    struct Step {
        // 10/3 degrees is 0.01 of a level.
        double degrees; // 10/3 degrees: 0.01 of a level
        float level;
        const char* adjustment;
    };
    // Up from 1.5 keeps 1.5 with 0 points. Down 0.01 gives 1.49, and down 0.05 more gives 1.44. Up
    // from 1.44 keeps 1.44 with 0 points.
    const Step steps[] = {
        { 10.0 / 3.0, 1.5f, "adjust volume 0.00" },
        { -10.0 / 3.0, 1.49f, "adjust volume 1.00" },
        { -50.0 / 3.0, 1.44f, "adjust volume 5.00" },
        { 10.0 / 3.0, 1.44f, "adjust volume 0.00" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.degrees);
        h.outputs.clear();
        h.clock.advance(0.1);
        turn(step.degrees);
        EXPECT_NEAR(h.speakerVolume(), step.level, 1e-5);
        ASSERT_EQ(h.outputs.size(), 3u);
        EXPECT_EQ(h.outputs[1], step.adjustment);
        EXPECT_NEAR(h.snapshots.back().level, step.level, 1e-5);
        // The HUD percentage is the level × 100 rounded: 150, 149 and 144.
        EXPECT_EQ(h.snapshots.back().percentage(), int(std::lround(step.level * 100)));
    }
    EXPECT_TRUE(h.detents.empty()) << "above 100 % no tenth is crossed";
}

TEST_F(GestureMonitorTest, AFailedVolumeReadReportsOnlyTheSourceAndReadsAgainNextStep)
{
    monitor().start();
    turn(5);
    h.outputs.clear();
    const auto volumeAddress = SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0);
    // 0.6 s later the cached reading from the first step has expired, so this step has to read.
    h.clock.advance(0.6);
    // Fails the channel-0 read and, below, the reads of channels 1 and 2, so no channel can give a
    // level.
    h.memoryAudio->failReads(h.speaker, volumeAddress, AudioObjectStatus::serverUnavailable);
    for (const auto channel : { 1u, 2u })
        h.memoryAudio->failReads(h.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, channel),
            AudioObjectStatus::serverUnavailable);
    Log::Capture log;
    const size_t detents = h.detents.size();
    turn(40);
    // A step whose read fails shows only its source line, plays no detent and logs one line.
    EXPECT_EQ(h.outputs, (Lines { "input Touchpad contacts" }));
    EXPECT_EQ(h.detents.size(), detents);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith("Tavirel volume update failed: "));

    h.memoryAudio->failReads(h.speaker, volumeAddress, AudioObjectStatus::ok);
    for (const auto channel : { 1u, 2u })
        h.memoryAudio->failReads(h.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, channel),
            AudioObjectStatus::ok);
    h.memoryAudio->clearCalls();
    h.clock.advance(0.1);
    turn(5);
    EXPECT_GE(h.volumeReads(), 1) << "a failed step leaves no cached level behind";
    // The volume is read again and is still 0.515 from the first step: 0.515 + 0.015 = 0.53.
    EXPECT_EQ(h.outputs.back(), "level volume 0.530");
}

TEST_F(GestureMonitorTest, DetentsPlayAsTheLevelCrossesTenths)
{
    monitor().start();
    turn(10); // 0.50 → 0.53: leaves the detent it started on
    turn(30); // → 0.62: crosses 0.6
    ASSERT_EQ(h.detents.size(), 1u);
    EXPECT_EQ(h.detents.back(), HapticDetent::Strength::subtle);
    // 200 degrees would add 0.6, but the level is clamped at 1.0. Reaching the end plays the
    // strong detent.
    turn(200); // → 1.0: the strong end
    EXPECT_EQ(h.detents.back(), HapticDetent::Strength::strong);
}

TEST_F(GestureMonitorTest, TheHeldModifierChoosesTheSecondTarget)
{
    bool modifierOn = false;
    monitor().modifierEnabled = [&] { return modifierOn; };
    monitor().start();
    // Alt and shift are held together.
    h.inputs.setModifierFlags(ModifierFlag::alt | ModifierFlag::shift);
    turn(10);
    EXPECT_EQ(h.snapshots.back().target, ControlTarget::volume) << "setting off: the held key changes nothing";
    EXPECT_EQ(h.inputs.modifierQueries(), 0);

    modifierOn = true;
    turn(10);
    // With alt held, the step goes to the second target, brightness, and its adjust line is marked
    // "modifier".
    EXPECT_EQ(h.outputs[h.outputs.size() - 2], "adjust brightness 1.35 modifier");
    h.inputs.setModifierFlags(ModifierFlag::shift);
    // Shift alone is not the chosen key, so the step goes back to volume.
    turn(10);
    EXPECT_EQ(h.snapshots.back().target, ControlTarget::volume) << "shift alone is not option";
}

TEST_F(GestureMonitorTest, BrightnessOldAndNewLevelsComeFromTheGesturesDisplay)
{
    monitor().controlTarget = [] { return ControlTarget::brightness; };
    monitor().start();
    turn(10); // the panel under the pointer: 0.5 → 0.5135
    // The pointer moves onto the external display (never dimmed: it reads 1.0) mid-gesture.
    h.displays->pointer = QPoint(2000, 300);
    turn(10);
    // The step stays on the panel where the gesture began: 0.5135 + 0.0135 = 0.527.
    EXPECT_NEAR(h.snapshots.back().level, 0.527f, 1e-5);
    EXPECT_NEAR(h.changes.back(), 1.35, 1e-3) << "the change written, not 100 × |0.527 − 1.0|";
    // The write went to the panel, not to the display now under the pointer.
    EXPECT_NEAR(h.backlight->levels["eDP-1"], 0.527f, 1e-5);
}

TEST_F(GestureMonitorTest, ActionStepsFireAtMostEveryTwelveHundredthsOfASecond)
{
    monitor().controlTarget = [] { return ControlTarget::actions; };
    monitor().leftAction = [] { return ZeriAction::previousTab; };
    monitor().start();
    turn(3);
    h.clock.advance(0.1);
    // 0.1 s after the action that fired, this step shows only its source and performs nothing.
    turn(3);
    h.clock.advance(0.02); // 0.12 s after the first that fired
    // 0.12 s after the first, the next step may fire. A negative step picks the left action.
    turn(-3);
    EXPECT_EQ(h.outputs, (Lines { "input Touchpad contacts", "input Zeri right action", "action Arrow Right",
                             "input Touchpad contacts", "input Touchpad contacts", "input Zeri left action",
                             "action Previous Tab" }));
    EXPECT_EQ(monitor().lastSyntheticActionTime(), h.clock.now());
    // Action steps are not continuous steps, so no apply time is recorded.
    EXPECT_FALSE(monitor().lastContinuousApplyTime().has_value());

    // `none` performs nothing, but its step still holds off the next one.
    h.outputs.clear();
    monitor().rightAction = [] { return ZeriAction::none; };
    h.clock.advance(1);
    turn(3);
    h.clock.advance(0.05);
    monitor().rightAction = [] { return ZeriAction::arrowRight; };
    turn(3);
    // Two source lines and nothing performed: the step with none held off the step 0.05 s later.
    EXPECT_EQ(h.outputs, (Lines { "input Touchpad contacts", "input Touchpad contacts" }));

    // With the modifier the modifier's actions apply.
    monitor().modifierEnabled = [] { return true; };
    monitor().modifierTarget = [] { return ControlTarget::actions; };
    monitor().modifierRightAction = [] { return ZeriAction::customShortcut; };
    monitor().modifierRightCustomShortcut = [] { return QString("ctrl+shift+]"); };
    // Alt held with the modifier setting on, so the modifier's target and actions apply.
    h.inputs.setModifierFlags(ModifierFlag::alt);
    h.clock.advance(1);
    turn(3);
    EXPECT_EQ(h.outputs.back(), "action ctrl+shift+]");
}

TEST_F(GestureMonitorTest, SystemRotationEventsCountOnlyWhenTheContactsAreQuiet)
{
    monitor().start();
    turn(10);
    h.outputs.clear();
    h.clock.advance(0.05);
    // 0.05 s after a contact step, the rotate event is ignored because the contacts still count.
    h.inputs.sendLocal({ InputEventType::rotate, 3 });
    EXPECT_TRUE(h.outputs.empty());

    h.clock.advance(0.15);
    // 0.2 s after the contact step, the contacts count as quiet.
    h.inputs.sendGlobal({ InputEventType::rotate, 3 });
    EXPECT_TRUE(h.outputs.empty()) << "the background monitor's work waits for the next turn";
    h.scheduler.runNextTurns();
    // −3 degrees at volume is −0.009: 0.53 − 0.009 = 0.521, shown as 0.90 points.
    EXPECT_EQ(h.outputs, (Lines { "input Background monitor", "adjust volume 0.90", "level volume 0.521" }))
        << "a rotation value of 3 is −3 degrees";

    // After a begin-gesture event the first step's elapsed time runs from that event, and the dial
    // angle starts again.
    h.inputs.sendLocal({ InputEventType::beginGesture });
    h.clock.advance(0.02);
    h.inputs.sendLocal({ InputEventType::rotate, -10 }); // 10° in 0.02 s: 500°/s, the full boost
    // The boost doubles the 3.0 points that 10 degrees gives at 0.2 s, making 6.0.
    EXPECT_NEAR(h.changes.back(), 6.0, 1e-3);
    EXPECT_EQ(h.snapshots.back().rotationDegrees, 10.0);
    h.inputs.sendLocal({ InputEventType::endGesture });
    // An end-gesture event ends the continuous state.
    EXPECT_FALSE(monitor().lastContinuousApplyTime().has_value());
}

TEST_F(GestureMonitorTest, ThreeFingerTapsAndFallbackClicksFireTheChosenAction)
{
    auto activation = ThreeFingerActivation::click;
    auto action = ThreeFingerAction::playPause;
    bool gestureOn = true;
    monitor().threeFingerActivation = [&] { return activation; };
    monitor().threeFingerAction = [&] { return action; };
    monitor().playPauseGestureEnabled = [&] { return gestureOn; };
    monitor().threeFingerCustomShortcut = [] { return QString(); };
    // Set before start, so no tap is created.
    h.trusted = false; // no click tap: clicks take the fallback road
    monitor().start();
    Log::Capture log;

    touch().onThreeFingerTap();
    // With click activation, a tap fires nothing.
    EXPECT_TRUE(h.outputs.empty()) << "activation click: a tap fires nothing";
    activation = ThreeFingerActivation::tap;
    touch().onThreeFingerTap();
    EXPECT_EQ(h.outputs, (Lines { "input Three-finger tap", "threeFinger playPause" }));
    EXPECT_TRUE(log.contains("Three-finger tap recognized — performing playPause"));
    EXPECT_EQ(h.playPausePresses(), 1);

    // Switched off: nothing fires and nothing is logged.
    h.outputs.clear();
    log.clear();
    gestureOn = false;
    touch().onThreeFingerTap();
    EXPECT_TRUE(h.outputs.empty());
    EXPECT_TRUE(log.lines().isEmpty());

    // Typing suppresses the tap, logged once.
    gestureOn = true;
    keyDown();
    // A second tap in the same typing run is suppressed without logging again.
    touch().onThreeFingerTap();
    touch().onThreeFingerTap();
    EXPECT_TRUE(h.outputs.empty());
    EXPECT_EQ(log.lines().filter("Suppressed Three-finger tap").size(), 1);

    // A key action that cannot be performed reports the source only; one that can opens the
    // continuation window, so a rotation half a second later passes despite fresh typing.
    h.clock.advance(1);
    action = ThreeFingerAction::customShortcut;
    touch().onThreeFingerTap();
    // The custom shortcut text is empty, so nothing can be performed. Only the source is written,
    // and the action time stays never.
    EXPECT_EQ(h.outputs, (Lines { "input Three-finger tap" }));
    EXPECT_EQ(monitor().lastSyntheticActionTime(), Uptime::never);
    action = ThreeFingerAction::nextTab;
    touch().onThreeFingerTap();
    EXPECT_EQ(h.outputs.back(), "threeFinger nextTab");
    h.clock.advance(0.4);
    keyDown();
    h.clock.advance(0.1);
    // The tap that performed nextTab happened 0.5 s earlier. Within that window the rotation goes
    // through despite the key-down 0.1 s before it.
    turn(10);
    EXPECT_EQ(h.outputs.back(), "level volume 0.530");
}

TEST_F(GestureMonitorTest, FallbackClicksNeedExactlyThreeRecentFingersAndRetryTheTap)
{
    h.trusted = false;
    monitor().start();
    // A frame with no fingers, so there are no recent contacts.
    touch().onContactFrame({ 0, 0 }, h.clock.now());
    // A left mouse down with no recent contacts: nothing fires, but starting the tap is tried again.
    h.inputs.sendLocal({ InputEventType::leftMouseDown });
    EXPECT_TRUE(h.outputs.empty());
    EXPECT_EQ(h.tap.createCount(), 0) << "still untrusted";
    h.trusted = true;
    // Trusted now: this left mouse down also tries the tap again, and this time the tap is
    // created.
    h.inputs.sendLocal({ InputEventType::leftMouseDown });
    EXPECT_EQ(h.tap.successfulCreateCount(), 1);
    EXPECT_TRUE(monitor().clickInterceptor().isActive());
    // Now the tap handles clicks; the monitors' click is ignored.
    h.inputs.sendLocal({ InputEventType::leftMouseDown });
    EXPECT_TRUE(h.outputs.empty());
}
