/*
 * Tests TrackpadTouchMonitor by feeding hand-built contact frames, each with a timestamp, through
 * TouchpadHarness. The checks cover what the harness records (outputs, frame times, rotations,
 * taps, lifts and click snapshots) along with the monitor's finger counts and log lines. The
 * fixture turns on debug logging for the trackpad category and starts the harness before each test
 * body. The helpers build single contacts, two-finger pairs at a given angle, and frames with an
 * extra contact appended. Tests that need different setup, such as unreadable devices or a warm-up
 * configuration, build their own harness.
 */
#include "Services/TrackpadTouchMonitor.h"

#include "Platform/Log/Log.h"
#include "support/TouchpadHarness.h"

#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <thread>

using namespace tavirel;
using tavirel::test::TouchpadHarness;

namespace {

// Defaults give a centred, small, touching contact (state 1). State 0 is used below for a contact
// that is not touching.
TrackpadContact finger(
    int32_t id, float x = 0.5f, float y = 0.5f, float size = 1.0f, float majorAxis = 10.0f, int32_t state = 1)
{
    return { id, state, x, y, size, majorAxis };
}

// Two fingers 0.2 apart about (0.5, 0.5); the line from the first to the second at `degrees` (y up).
std::vector<TrackpadContact> pairAt(double degrees, int32_t first = 1, int32_t second = 2)
{
    // For example, degrees = 90 gives c = 0 and s = 0.1, which puts the fingers at (0.5, 0.4) and
    // (0.5, 0.6).
    const double a = degrees * M_PI / 180.0;
    const auto c = static_cast<float>(0.1 * std::cos(a));
    const auto s = static_cast<float>(0.1 * std::sin(a));
    return { finger(first, 0.5f - c, 0.5f - s), finger(second, 0.5f + c, 0.5f + s) };
}

// The frame is taken by value, so the caller's vector is left unchanged.
std::vector<TrackpadContact> with(std::vector<TrackpadContact> frame, const TrackpadContact& extra)
{
    frame.push_back(extra);
    return frame;
}

class TrackpadTouchMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Enables debug-level output for the trackpad category so that Log::Capture sees the debug
        // lines the tests count. TearDown restores the default rules.
        QLoggingCategory::setFilterRules(QStringLiteral("com.kestrune.tavirel.Trackpad.debug=true"));
        h.start();
    }
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }

    // Counts lines that contain the text, not the number of times it occurs.
    int linesWith(const QString& text) const
    {
        int count = 0;
        for (const auto& line : log.lines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

    // Declared before h, so it is constructed earlier and destroyed later, and it captures
    // everything the harness logs, including start() in SetUp.
    Log::Capture log;
    TouchpadHarness h;
};

} // namespace

TEST_F(TrackpadTouchMonitorTest, ReportsEveryHandledFrameAndTheFirstLiftAfterContacts)
{
    // The expected outputs trace this sequence. At 0.4 the pad is already idle, so no frame is
    // reported. At 0.5 x = 1.0501 lies outside the usable range, so there is no second lift. At
    // 0.7 a NaN coordinate counts as a lift.
    h.frame({ }, 0.1); // nothing was down: no lift
    h.frame({ finger(1) }, 0.2);
    h.frame({ }, 0.3); // lift, then the frame
    h.frame({ }, 0.4); // an idle pad: never reaches the monitor
    h.frame({ finger(1, 1.0501f) }, 0.5); // unusable only: still lifted
    h.frame({ finger(1) }, 0.6);
    h.frame({ finger(1, std::numeric_limits<float>::quiet_NaN()) }, 0.7); // a lift
    EXPECT_EQ(
        h.outputs, (std::vector<std::string> { "frame", "frame", "lift", "frame", "frame", "frame", "lift", "frame" }));
    EXPECT_EQ(h.frameTimes, (std::vector<double> { 0.1, 0.2, 0.3, 0.5, 0.6, 0.7 }));
}

TEST_F(TrackpadTouchMonitorTest, CountsOnlyContactsWithinTheUsableRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x, y;
        int64_t fingers;
    } cases[] = {
        { 1.05f, 0.5f, 2 },
        { -0.05f, 1.05f, 2 },
        { 1.0501f, 0.5f, 1 },
        { 0.5f, -0.0501f, 1 },
        { 0.5f, inf, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 1 },
    };
    // The += runs before the call, so the first frame is at 1.01 and each later one is 0.01 after
    // it.
    double t = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        h.frame({ finger(1, 0.2f, 0.2f), finger(2, c.x, c.y) }, t += 0.01);
        EXPECT_EQ(h.monitor->currentFingerCount(), c.fingers);
    }
}

TEST_F(TrackpadTouchMonitorTest, APalmWithoutAnIntactPairResetsTheGestureAndIsLoggedOncePerEpisode)
{
    // The palm has size 4 and major axis 20. With only one other finger there is no intact pair,
    // so every contact is dropped.
    const QString line = QStringLiteral("Rejected palm-like contact(s) — count=1");
    const auto palm = finger(9, 0.1f, 0.1f, 4.0f, 20.0f);
    h.frame({ finger(1), palm }, 0.10);
    h.frame({ finger(1), palm }, 0.11);
    EXPECT_EQ(h.monitor->currentFingerCount(), 0);
    EXPECT_EQ(linesWith(line), 1);
    EXPECT_EQ(h.outputs, (std::vector<std::string> { "frame", "frame" })); // rejected frames still report

    // The count returns to 1, and the next palm frame logs again because a new episode has begun.
    h.frame({ finger(1) }, 0.12); // a frame without palms ends the episode
    EXPECT_EQ(h.monitor->currentFingerCount(), 1);
    h.frame({ finger(1), palm }, 0.13);
    EXPECT_EQ(linesWith(line), 2);

    // A contact that is not touching (state 0) counts as a finger but is never judged a palm.
    h.frame({ finger(1), finger(2, 0.2f, 0.2f, 10.0f, 40.0f, 0) }, 0.14);
    EXPECT_EQ(h.monitor->currentFingerCount(), 2);
    EXPECT_EQ(linesWith(line), 2);
}

TEST_F(TrackpadTouchMonitorTest, PalmJudgementHasHysteresisAndNeedsTwoContacts)
{
    // The cases show hysteresis. Size 2.8 is accepted on landing, but once a contact is judged a
    // palm at 3.2 it stays a palm at 2.8, until both its size and its major axis fall low enough
    // (2.4 and 11).
    const auto middling = finger(2, 0.2f, 0.2f, 2.8f, 10.0f); // between the leaving and the landing thresholds
    h.frame({ finger(1), middling }, 0.10);
    EXPECT_EQ(h.monitor->currentFingerCount(), 2) << "a fresh contact of size 2.8 is a finger";
    h.frame({ finger(1), finger(2, 0.2f, 0.2f, 3.2f) }, 0.11);
    EXPECT_EQ(h.monitor->currentFingerCount(), 0) << "size 3.2 is a palm";
    h.frame({ finger(1), middling }, 0.12);
    EXPECT_EQ(h.monitor->currentFingerCount(), 0) << "a palm stays one at 2.8";
    h.frame({ finger(1), finger(2, 0.2f, 0.2f, 2.4f, 11.0f) }, 0.13);
    EXPECT_EQ(h.monitor->currentFingerCount(), 2) << "below both leaving thresholds it is a finger again";

    h.frame({ finger(1), finger(2, 0.2f, 0.2f, 3.2f) }, 0.14);
    // A lone contact is never a palm. This frame also clears the palm memory for id 2, so 2.8
    // counts as a finger again at 0.16.
    h.frame({ finger(2, 0.2f, 0.2f, 10.0f) }, 0.15);
    EXPECT_EQ(h.monitor->currentFingerCount(), 1) << "alone, however large, a contact is no palm";
    h.frame({ finger(1), middling }, 0.16);
    EXPECT_EQ(h.monitor->currentFingerCount(), 2) << "and the palm memory is gone";
}

TEST_F(TrackpadTouchMonitorTest, AnEstablishedPairKeepsTurningBesideALandingPalm)
{
    const auto palm = finger(9, 0.1f, 0.1f, 5.0f, 25.0f);
    // The pair turns 2.9 degrees counter-clockwise per frame (y up), which arrives as -2.9. The
    // palm lands only after the pair is established.
    h.frame(pairAt(0), 1.00);
    h.frame(pairAt(2.9), 1.01);
    h.frame(with(pairAt(5.8), palm), 1.02);
    h.frame(with(pairAt(8.7), palm), 1.03);
    ASSERT_EQ(h.rotations.size(), 3u);
    for (const auto& rotation : h.rotations)
        EXPECT_NEAR(rotation.degrees, -2.9, 0.01);
    EXPECT_EQ(h.monitor->currentFingerCount(), 2);
    EXPECT_EQ(linesWith(QStringLiteral("Rejected palm-like")), 0);

    // One finger of the pair has gone: the palm now ends the gesture.
    h.frame({ pairAt(11.6)[0], palm }, 1.04);
    h.frame(pairAt(14.5), 1.05);
    EXPECT_EQ(h.rotations.size(), 3u) << "a new pair starts from its first sample";
    EXPECT_EQ(linesWith(QStringLiteral("Rejected palm-like contact(s) — count=1")), 1);
}

TEST_F(TrackpadTouchMonitorTest, DeliversReversedDegreesForThePairOrderedByIdWithElapsedTime)
{
    // The listing order flips every frame; ordered by id the pair still turns smoothly.
    for (int i = 0; i < 4; ++i) {
        // Ids 3 and 7 are used and their listing order is swapped on odd frames, to show that the
        // angle comes from the id order and not the list order.
        auto frame = pairAt(2.9 * i, 3, 7);
        if (i % 2)
            std::swap(frame[0], frame[1]);
        h.frame(frame, 2.0 + 0.01 * i);
    }
    ASSERT_EQ(h.rotations.size(), 3u);
    EXPECT_NEAR(h.rotations[0].degrees, -2.9, 0.01) << "counter-clockwise turns arrive negative";
    EXPECT_DOUBLE_EQ(h.rotations[0].now, 2.01);
    EXPECT_NEAR(h.rotations[0].elapsed, 0.01, 1e-9) << "the first delivery counts from the pair's start";
    EXPECT_NEAR(h.rotations[2].elapsed, 0.01, 1e-9);

    // Clockwise: positive.
    h.frame(pairAt(8.7 - 2.9, 3, 7), 2.05);
    ASSERT_EQ(h.rotations.size(), 4u);
    EXPECT_NEAR(h.rotations[3].degrees, 2.9, 0.01);
    EXPECT_NEAR(h.rotations[3].elapsed, 0.02, 1e-9) << "later deliveries count from the previous one";
}

TEST_F(TrackpadTouchMonitorTest, APairResumesAfterAGapOf120MillisecondsButNotLonger)
{
    // The gap limit is inclusive: 0.5 - 0.38 = 0.12 still continues the pair, while 0.121 starts a
    // new one.
    h.frame(pairAt(0), 0.38);
    h.frame(pairAt(2.9), 0.5); // exactly 0.12 s later
    ASSERT_EQ(h.rotations.size(), 1u);
    EXPECT_DOUBLE_EQ(h.rotations[0].elapsed, 0.12);

    h.frame(pairAt(5.8), 0.621); // 0.121 s later: a new pair, the recogniser starts again
    EXPECT_EQ(h.rotations.size(), 1u);
    h.frame(pairAt(8.7), 0.631);
    ASSERT_EQ(h.rotations.size(), 2u);
    EXPECT_NEAR(h.rotations[1].elapsed, 0.01, 1e-9);
}

TEST_F(TrackpadTouchMonitorTest, APairStartingRightAfterTypingHoldsItsFirst50MillisecondsBack)
{
    struct Step {
        double time;
        std::optional<double> angle; // absent: one finger only
    };
    struct Case {
        const char* what;
        std::optional<double> keyDown; // absent: no warm-up configuration
        std::vector<Step> steps;
        std::vector<std::pair<double, double>> delivered; // (time, degrees)
    };
    // Stands for a key-down that never happened.
    const double never = Uptime::never;
    // A pair landing 0.1 s after a key-down (1.0 vs 0.9, inside the 0.4 window) has its turn held
    // back. The held turn is released when it passes 6 degrees (8.7 at 1.03) or when the hold ends
    // (by 1.05). It is discarded if the pair lifts first. A key-down exactly 0.4 s earlier does
    // not trigger the hold.
    const Case cases[] = {
        { "held beyond 6 degrees: flushed at once", 0.9, { { 1.0, 0 }, { 1.01, 2.9 }, { 1.02, 5.8 }, { 1.03, 8.7 } },
            { { 1.03, -8.7 } } },
        { "held until the warm-up is over", 0.9, { { 1.0, 0 }, { 1.01, 2.9 }, { 1.02, 5.8 }, { 1.05, 5.8 } },
            { { 1.05, -5.8 } } },
        { "a pair lifted inside the warm-up delivers nothing", 0.9,
            { { 1.0, 0 }, { 1.01, 2.9 }, { 1.02, 5.8 }, { 1.03, std::nullopt }, { 1.2, 0 } }, { } },
        { "after an early flush the rest of the warm-up holds back again", 0.9,
            { { 1.0, 0 }, { 1.01, 2.9 }, { 1.02, 5.8 }, { 1.03, 8.7 }, { 1.04, 11.6 }, { 1.06, 11.6 } },
            { { 1.03, -8.7 }, { 1.06, -2.9 } } },
        { "a key-down 0.4 s before does not warm up", 0.6, { { 1.0, 0 }, { 1.01, 2.9 } }, { { 1.01, -2.9 } } },
        { "no key-down ever", never, { { 1.0, 0 }, { 1.01, 2.9 } }, { { 1.01, -2.9 } } },
        { "no configuration", std::nullopt, { { 1.0, 0 }, { 1.01, 2.9 } }, { { 1.01, -2.9 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TouchpadHarness run;
        run.makeMonitor();
        if (c.keyDown) {
            const double keyDown = *c.keyDown;
            // The configuration must be set before start(). It supplies the last key-down time and
            // the 0.4 s window.
            run.monitor->warmUpConfig = TrackpadTouchMonitor::WarmUpConfig { [keyDown] { return keyDown; }, 0.4 };
        }
        run.start();
        for (const auto& step : c.steps)
            run.frame(step.angle ? pairAt(*step.angle) : std::vector<TrackpadContact> { finger(1) }, step.time);
        ASSERT_EQ(run.rotations.size(), c.delivered.size());
        for (size_t i = 0; i < c.delivered.size(); ++i) {
            EXPECT_DOUBLE_EQ(run.rotations[i].now, c.delivered[i].first);
            EXPECT_NEAR(run.rotations[i].degrees, c.delivered[i].second, 0.02);
        }
    }
}

TEST_F(TrackpadTouchMonitorTest, ThreeFingersFeedTheTapRecogniserAndEndTheRotation)
{
    const std::vector<TrackpadContact> three { finger(1, 0.3f, 0.5f), finger(2, 0.5f, 0.5f), finger(3, 0.7f, 0.5f) };
    // Five frames of three still fingers, then an empty frame, make up one tap.
    for (int i = 0; i < 5; ++i)
        h.frame(three, 1.0 + 0.01 * i);
    EXPECT_EQ(h.monitor->currentFingerCount(), 3);
    h.frame({ }, 1.1);
    EXPECT_EQ(h.taps, 1);

    h.frame(pairAt(0), 2.00);
    h.frame(pairAt(2.9), 2.01);
    // The third finger ends the pair. The 2.03 frame starts a new pair, and 2.04 delivers its
    // first step.
    h.frame(with(pairAt(5.8), finger(3, 0.9f, 0.9f)), 2.02);
    h.frame(pairAt(8.7), 2.03);
    EXPECT_EQ(h.rotations.size(), 1u) << "a third finger ends the pair; two again start a new one";
    h.frame(pairAt(11.6), 2.04);
    EXPECT_EQ(h.rotations.size(), 2u);
}

TEST_F(TrackpadTouchMonitorTest, KeepsTheClickHistoryForClicksOnAnyThread)
{
    const std::vector<TrackpadContact> three { finger(1, 0.3f), finger(2, 0.5f), finger(3, 0.7f) };
    h.frame({ finger(1), finger(2) }, 3.0);
    h.frame(three, 3.01);
    // Contact 4 has size 6, so it counts as a palm and is excluded from the peak of 3. The
    // snapshot stays valid until 3.02 + 0.4 = 3.42.
    h.frame(with(three, finger(4, 0.1f, 0.1f, 6.0f)), 3.02); // a palm is no finger for clicks
    EXPECT_EQ(h.monitor->recentPeakFingerCount(), 3);
    EXPECT_EQ(h.snapshots.back().peakFingerCount, 3);
    EXPECT_DOUBLE_EQ(h.snapshots.back().validUntil, 3.42);

    ThreeFingerClickContactHistory::Snapshot consumed;
    // The consumer is copied into a separate thread and called there with time 3.1, inside the
    // validity window.
    std::thread clickTap([&, consume = h.monitor->clickSnapshotConsumer()] { consumed = consume(3.1); });
    clickTap.join();
    EXPECT_TRUE(consumed.qualifies(3.1));

    // Stopping clears both the peak and the current count.
    h.monitor->stop();
    EXPECT_EQ(h.monitor->recentPeakFingerCount(), 0);
    EXPECT_EQ(h.monitor->currentFingerCount(), 0);
}

TEST_F(TrackpadTouchMonitorTest, RunsOnItsFallbackWithoutReadableTouchpadsAndPicksThemUpOnReArm)
{
    TouchpadHarness run;
    // With no readable touchpad, start() falls back to system rotation events and logs the
    // fallback once.
    run.devices.setReadable(false);
    log.clear();
    run.start();
    EXPECT_FALSE(run.monitor->isAvailable());
    EXPECT_FALSE(run.monitor->isActive());
    EXPECT_EQ(run.monitor->stateDescription(), "System rotation events");
    EXPECT_EQ(linesWith("com.kestrune.tavirel.Trackpad: Trackpad contact monitor is unavailable; using XInput rotation "
                        "event fallback"),
        1);

    // The permission is granted: the next re-arm finds the touchpad.
    run.devices.setReadable(true);
    run.monitor->rearm();
    EXPECT_TRUE(run.monitor->isActive());
    EXPECT_EQ(run.monitor->stateDescription(), "Touchpad contacts active");
    EXPECT_EQ(linesWith("Trackpad contact monitor started on 1 device(s)"), 1);
    EXPECT_EQ(linesWith("com.kestrune.tavirel.Trackpad: Re-armed trackpad contact backend"), 1);

    run.frame({ finger(1) }, 1.0);
    EXPECT_EQ(run.monitor->currentFingerCount(), 1);

    run.monitor->stop();
    EXPECT_EQ(run.monitor->stateDescription(), "Touchpad contacts idle");
    EXPECT_FALSE(run.monitor->isActive());
    EXPECT_EQ(run.devices.startedDeviceCount(), 0);
    log.clear();
    // A stopped monitor ignores re-arm. Two successive starts log the device start only once.
    run.monitor->rearm();
    EXPECT_TRUE(log.lines().isEmpty()) << "re-arming a stopped monitor does nothing";
    run.monitor->start();
    run.monitor->start();
    EXPECT_EQ(linesWith("started on 1 device(s)"), 1);
}

TEST_F(TrackpadTouchMonitorTest, ATouchpadThatComesOrGoesReArms)
{
    log.clear();
    // The hot-plug is handled through a posted event, which re-arms the backend with both pads.
    h.devices.plugIn(TouchpadHarness::blankTouchpad(), true);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(linesWith("Trackpad contact monitor started on 2 device(s)"), 1);
    EXPECT_EQ(linesWith("Re-armed trackpad contact backend"), 1);
    EXPECT_EQ(h.devices.startedDeviceCount(), 2);

    h.frame(pairAt(0), 1.0);
    EXPECT_EQ(h.monitor->currentFingerCount(), 2);

    // The touched pad is pulled out: its fingers lift, and the backend is made from what is left.
    h.devices.unplug(h.touchpad);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(h.lifts, 1);
    EXPECT_EQ(h.monitor->currentFingerCount(), 0);
    EXPECT_EQ(linesWith("Trackpad contact monitor started on 1 device(s)"), 1);
    EXPECT_EQ(h.devices.startedDeviceCount(), 1);

    h.monitor->stop();
    h.devices.plugIn(TouchpadHarness::blankTouchpad(), true);
    QCoreApplication::sendPostedEvents();
    // The count of 2 comes from the plug-in and the unplug above. The plug-in after stop adds
    // none.
    EXPECT_EQ(linesWith("Re-armed"), 2) << "a stopped monitor no longer watches";
}

TEST_F(TrackpadTouchMonitorTest, LogsTheFirstContactFrameOnceInItsLife)
{
    // Empty frames are not logged. Only the 1.0 frame with two usable contacts is logged, and
    // neither stop, start nor rearm makes it log again.
    h.frame({ }, 0.5);
    h.frame({ finger(1), finger(2) }, 1.0);
    h.frame({ finger(1) }, 1.1);
    h.monitor->stop();
    h.monitor->start();
    h.monitor->rearm();
    h.frame({ finger(1), finger(2), finger(3) }, 2.0);
    EXPECT_EQ(linesWith("Received trackpad contact frames"), 1);
    EXPECT_EQ(linesWith("com.kestrune.tavirel.Trackpad: Received trackpad contact frames with 2 usable contact(s)"), 1);
}

TEST_F(TrackpadTouchMonitorTest, AFrameStillOnItsWayWhenTheMonitorGoesReachesNothing)
{
    // Destroying the monitor before the posted drain runs must leave the harness with no outputs.
    h.devices.deliverFrame(h.touchpad, pairAt(0), 1.0); // the drain is posted, not run
    h.monitor.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(h.outputs.empty());
}
