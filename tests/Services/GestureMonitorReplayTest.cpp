/*
 * Plays recorded evdev touchpad streams through the whole path into the harness's in-memory volume
 * service. Replay wraps a harness over one fixture, sets its trust, starts the monitor, and after
 * each frame it plays runs the main queue. Rotations must move the volume their way at every step.
 * Scrolls and pinches must leave the volume near 0.5. Three-finger taps and clicks must fire
 * play/pause once. Damaged streams or an unplugged pad must leave no gesture running.
 */
#include "Services/GestureMonitor.h"

#include "Platform/Touchpad/EvdevRecording.h"
#include "Services/MouseClickInterceptor.h"
#include "support/GestureMonitorHarness.h"
#include "support/TouchpadHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavirel;
using namespace tavirel::test;

// Recorded touchpad streams played through the whole road: the evdev decoder, the contact monitor,
// the gesture monitor and the in-memory volume service.
namespace {

EvdevRecording fixture(const char* name)
{
    // An empty recording fails the test, but it is still returned so the caller can go on.
    EvdevRecording recording = TouchpadHarness::fixture(name);
    EXPECT_FALSE(recording.events.empty()) << name;
    return recording;
}

// The time of the recording's first button press, where the clickpad's click happens.
double buttonPressTime(const EvdevRecording& recording)
{
    // Returns −1 when the recording has no press, and the caller asserts a positive time.
    for (const EvdevEvent& e : recording.events)
        if (e.type == 0x01 && e.code == 0x110 && e.value == 1)
            return e.time;
    return -1;
}

struct Replay {
    explicit Replay(const char* name, bool trusted = true) : h({ fixture(name) })
    {
        // Set before start, so start sees it. An untrusted harness gets no click tap.
        h.trusted = trusted;
        h.monitor->start();
    }
    int playAll()
    {
        return h.touchpads.deliverAll([] { GestureMonitorHarness::processMainQueue(); });
    }
    // Plays frames until the clock reaches `time` (recording time).
    void playUntil(double time)
    {
        // Also stops when no frames remain.
        while (h.clock.now() < time + 1000.0 && h.touchpads.deliverNextFrame())
            GestureMonitorHarness::processMainQueue();
    }
    // Counts output lines that equal `line` exactly.
    int count(const std::string& line) const { return static_cast<int>(std::count(h.outputs.begin(), h.outputs.end(), line)); }
    int adjustments() const { return static_cast<int>(h.changes.size()); }

    GestureMonitorHarness h;
};

} // namespace

TEST(GestureMonitorReplay, RotationsMoveTheVolumeTheirWayMoreTheFurtherTheyTurn)
{
    struct Case {
        const char* fixture;
        int direction;
        double minimumMove;
    };
    for (const Case& c : { Case { "rotate-clockwise-slow.evemu", +1, 0.3 }, Case { "rotate-clockwise-fast.evemu", +1, 0.45 },
             Case { "rotate-counterclockwise.evemu", -1, 0.3 } }) {
        SCOPED_TRACE(c.fixture);
        Replay replay(c.fixture);
        ASSERT_TRUE(replay.h.monitor->hasActiveRawTrackpadInput());
        ASSERT_GT(replay.playAll(), 50);
        ASSERT_GT(replay.adjustments(), 10);
        // Every step goes the gesture's way, so the level keeps moving away from where it began.
        for (size_t i = 1; i < replay.h.snapshots.size(); ++i) {
            const float step = replay.h.snapshots[i].level - replay.h.snapshots[i - 1].level;
            EXPECT_GE(step * c.direction, 0.0f) << "step " << i;
        }
        // The volume starts at 0.5, so it can move at most 0.5 either way. The minimum is capped
        // at 0.5 for that reason.
        EXPECT_GE((replay.h.speakerVolume() - 0.5f) * c.direction, std::min(c.minimumMove, 0.5) - 1e-6);
        EXPECT_EQ(replay.h.snapshots.back().rotationDegrees * c.direction > 0, true) << "the dial turns the same way";
        EXPECT_FALSE(replay.h.monitor->lastContinuousApplyTime().has_value()) << "the lift ended the gesture";
    }
}

TEST(GestureMonitorReplay, ScrollsPinchesAndPalmsMoveNoLevelByThemselves)
{
    for (const char* name : { "scroll-two-finger.evemu", "pinch.evemu" }) {
        SCOPED_TRACE(name);
        Replay replay(name);
        ASSERT_GT(replay.playAll(), 20);
        EXPECT_NEAR(replay.h.speakerVolume(), 0.5f, 0.02f);
    }
}

TEST(GestureMonitorReplay, AThreeFingerTapFiresOnce)
{
    Replay replay("tap-three-finger.evemu");
    replay.h.monitor->threeFingerActivation = [] { return ThreeFingerActivation::tap; };
    replay.playAll();
    EXPECT_EQ(replay.count("threeFinger playPause"), 1);
    EXPECT_EQ(replay.h.playPausePresses(), 1);
    EXPECT_EQ(replay.adjustments(), 0);
}

TEST(GestureMonitorReplay, AThreeFingerClickIsSwallowedAndFiresOnce)
{
    const double click = buttonPressTime(fixture("click-three-finger.evemu"));
    ASSERT_GT(click, 0);
    Replay replay("click-three-finger.evemu");
    // Taken right after start, so this is the click tap port that start created.
    auto port = replay.h.tap.lastPort();
    ASSERT_TRUE(port && port->waitUntilRunning());
    // Plays up to the click and then sends the button events to the tap by hand.
    replay.playUntil(click);
    // The tap drops both the press and the release of a three-finger click.
    EXPECT_EQ(port->send({ ClickTapEventType::leftMouseDown, 2 }), ClickTapVerdict::drop);
    EXPECT_EQ(port->send({ ClickTapEventType::leftMouseUp, 2 }), ClickTapVerdict::drop);
    replay.playAll();
    EXPECT_EQ(replay.count("threeFinger playPause"), 1);
    EXPECT_EQ(replay.h.playPausePresses(), 1);
    EXPECT_EQ(replay.count("input Three-finger tap"), 0) << "a click that rests is no tap";
}

TEST(GestureMonitorReplay, WithoutTheTapAThreeFingerClickFiresThroughTheEventMonitors)
{
    const double click = buttonPressTime(fixture("click-three-finger.evemu"));
    Replay replay("click-three-finger.evemu", false);
    replay.playUntil(click);
    // With no tap, the session-wide monitor sees the press. Its work runs on the next scheduler
    // turn.
    replay.h.inputs.sendGlobal({ InputEventType::leftMouseDown });
    replay.h.scheduler.runNextTurns();
    replay.playAll();
    // A click with one finger later on the pad does not count.
    replay.h.clock.advance(1.0);
    replay.h.inputs.sendLocal({ InputEventType::leftMouseDown });
    EXPECT_EQ(replay.count("threeFinger playPause"), 1);
    EXPECT_EQ(replay.h.playPausePresses(), 1);
}

TEST(GestureMonitorReplay, DamagedStreamsAndAVanishingTouchpadLeaveNoGestureBehind)
{
    for (const char* name : { "rotate-syn-dropped.evemu", "damaged-stream.evemu" }) {
        SCOPED_TRACE(name);
        Replay replay(name);
        replay.playAll();
        EXPECT_GT(replay.adjustments(), 10) << "the rotation still came through";
        // The damaged stream breaks off with fingers down; its device then goes away.
        replay.h.touchpads.unplug(0);
        GestureMonitorHarness::processMainQueue();
        EXPECT_FALSE(replay.h.monitor->lastContinuousApplyTime().has_value());
        for (const OverlaySnapshot& s : replay.h.snapshots)
            EXPECT_TRUE(s.level >= 0 && s.level <= 1);
    }

    Replay replay("rotate-clockwise-slow.evemu");
    // Sixty frames leave the rotation in progress.
    for (int i = 0; i < 60; ++i) {
        replay.h.touchpads.deliverNextFrame();
        GestureMonitorHarness::processMainQueue();
    }
    ASSERT_TRUE(replay.h.monitor->lastContinuousApplyTime().has_value()) << "mid-gesture";
    replay.h.touchpads.unplug(0);
    GestureMonitorHarness::processMainQueue();
    EXPECT_FALSE(replay.h.monitor->lastContinuousApplyTime().has_value()) << "the vanished fingers lifted";
    const size_t adjustments = replay.h.changes.size();
    // The device is gone, so the rest of the recording adds no adjustment.
    replay.playAll();
    EXPECT_EQ(replay.h.changes.size(), adjustments);
}
