// Recorded touchpad streams (tests/fixtures/*.evemu, written by make_fixtures.py) played through the
// evdev contact decoder, the contact source and the trackpad touch monitor.

#include "Platform/Log/Log.h"
#include "support/TouchpadHarness.h"

#include <gtest/gtest.h>
#include <linux/input.h>

using namespace tavirel;
using tavirel::test::TouchpadHarness;

namespace {

// Added to every recorded event time so that replayed frames carry uptime-like timestamps. The
// click test adds it to the button press time too, which keeps that time comparable with
// h.clock.now().
constexpr double timeOffset = 5000.0; // recordings start near 0; uptime does not

} // namespace

TEST(TrackpadGestureReplay, RotationsTurnTheRightWayByAnAmountThatGrowsWithTheTurn)
{
    // One recorded fixture with the turn it is expected to deliver.
    struct Case {
        const char* fixture;
        double turn; // degrees the fingers turned on the pad; clockwise is positive
        // The same turn of the line between the fingers in the pad's normalised units, whose axes are
        // scaled apart on this wide pad (101 x 57 mm).
        double padTurn;
    };
    // The slow and fast totals are picked out further down by their turn values of 150 and 240, so
    // those two values must each appear in only one case.
    const Case cases[] = {
        { "rotate-clockwise-slow.evemu", 150, 148.2 },
        { "rotate-clockwise-fast.evemu", 240, 268.9 },
        { "rotate-counterclockwise.evemu", -150, -153.7 },
        { "rotate-beside-palm.evemu", 180, 180 },
        { "rotate-syn-dropped.evemu", 180, 180 },
    };
    double slowTotal = 0;
    double fastTotal = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        TouchpadHarness h(TouchpadHarness::fixture(c.fixture), timeOffset);
        h.start();
        double total = 0;
        double halfwayTotal = 0;
        // The callback runs while the replay is in progress. It takes the halfway total once
        // frameTimes holds 60 entries, which gives a mid-gesture value that must be non-zero and
        // smaller in size than the final total.
        const int frames = h.replay([&] {
            if (h.frameTimes.size() == 60)
                halfwayTotal = h.rotationTotal();
        });
        EXPECT_GT(frames, 80);
        total = h.rotationTotal();

        ASSERT_FALSE(h.rotations.empty());
        for (const auto& rotation : h.rotations) {
            // A positive product means the step has the same sign as the finger turn, so a
            // zero-degree step would also fail here.
            EXPECT_GT(rotation.degrees * c.turn, 0) << "every step turns the way the fingers did";
            EXPECT_GT(rotation.elapsed, 0);
            EXPECT_LT(rotation.elapsed, 0.5);
        }
        // The whole turn arrives, the slow start and end of a smooth turn included, all but what is left
        // below the emission threshold when the fingers lift.
        EXPECT_NEAR(total, c.padTurn - std::copysign(1.0, c.turn), 2.0);
        EXPECT_GT(std::abs(total), std::abs(halfwayTotal));
        EXPECT_GT(std::abs(halfwayTotal), 0);

        EXPECT_EQ(h.taps, 0);
        // This holds for the dropped-SYN fixture as well, where the stream resynchronises
        // mid-gesture.
        EXPECT_EQ(h.lifts, 1) << "a resync after lost events is no lift";
        EXPECT_EQ(h.monitor->currentFingerCount(), 0);
        if (c.turn == 150)
            slowTotal = total;
        if (c.turn == 240)
            fastTotal = total;
    }
    EXPECT_GT(fastTotal, slowTotal);
}

TEST(TrackpadGestureReplay, ScrollingAndPinchingTurnNothing)
{
    for (const char* fixture : { "scroll-two-finger.evemu", "pinch.evemu" }) {
        SCOPED_TRACE(fixture);
        TouchpadHarness h(TouchpadHarness::fixture(fixture), timeOffset);
        h.start();
        EXPECT_GT(h.replay(), 60);
        EXPECT_TRUE(h.rotations.empty());
        EXPECT_EQ(h.taps, 0);
        EXPECT_EQ(h.lifts, 1);
    }
}

TEST(TrackpadGestureReplay, AThreeFingerTapIsOneTap)
{
    TouchpadHarness h(TouchpadHarness::fixture("tap-three-finger.evemu"), timeOffset);
    h.start();
    h.replay();
    EXPECT_EQ(h.taps, 1);
    EXPECT_TRUE(h.rotations.empty());
}

TEST(TrackpadGestureReplay, AThreeFingerClickFindsThreeFingersInTheClickHistory)
{
    const auto recording = TouchpadHarness::fixture("click-three-finger.evemu");
    double pressed = -1;
    // If the recording holds several presses, the last one wins. Its time is shifted by the same
    // offset the harness applies.
    for (const auto& event : recording.events) {
        if (event.type == EV_KEY && event.code == BTN_LEFT && event.value == 1)
            pressed = event.time + timeOffset;
    }
    // Stays at -1, and so fails here, when the fixture holds no left-button press.
    ASSERT_GT(pressed, 0);

    TouchpadHarness h(recording, timeOffset);
    h.start();
    int64_t peakAtPress = -1;
    ThreeFingerClickContactHistory::Snapshot consumed;
    const auto consume = h.monitor->clickSnapshotConsumer();
    // The guard on peakAtPress makes the sample and the snapshot consumption happen only once, at
    // the first frame whose clock has reached the press time.
    h.replay([&] {
        if (peakAtPress < 0 && h.clock.now() >= pressed) {
            peakAtPress = h.monitor->recentPeakFingerCount();
            consumed = consume(h.clock.now());
        }
    });
    EXPECT_EQ(peakAtPress, 3);
    EXPECT_TRUE(consumed.qualifies(pressed));
    EXPECT_EQ(h.taps, 0) << "the fingers landed one after another";
}

TEST(TrackpadGestureReplay, ADamagedStreamAndAVanishingDeviceLeaveNothingBehind)
{
    Log::Capture log;
    auto recording = TouchpadHarness::fixture("damaged-stream.evemu");
    // The parser counted bad lines but still returned a usable recording.
    EXPECT_GT(recording.malformedLines, 0);
    TouchpadHarness h(std::move(recording), timeOffset);
    h.start();
    h.replay();
    EXPECT_FALSE(h.rotations.empty());
    EXPECT_EQ(h.monitor->currentFingerCount(), 2) << "the stream breaks off with two fingers down";

    // The pad is removed while two fingers are still down. The monitor must emit a final frame and
    // zero its count, yet keep running on its fallback.
    h.devices.unplug(h.touchpad);
    // Device removal is handled through posted events, so they must be processed before anything
    // is checked.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(h.outputs.back(), "frame");
    EXPECT_EQ(h.monitor->currentFingerCount(), 0);
    EXPECT_TRUE(h.monitor->isRunning());
    EXPECT_EQ(h.monitor->stateDescription(), "System rotation events");
    EXPECT_TRUE(log.contains("Trackpad contact monitor is unavailable; using XInput rotation event fallback"));
    EXPECT_TRUE(log.contains("Re-armed trackpad contact backend"));
}
