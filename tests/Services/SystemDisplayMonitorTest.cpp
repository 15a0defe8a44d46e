/*
 * Tests SystemDisplayMonitor on virtual time with fake input monitors. The monitor polls a volume
 * reader and a brightness reader on a scheduler timer and passes each reported level to a callback
 * as an OverlaySnapshot. Volume is reported when its whole percent or its mute state changes.
 * Brightness is reported only near a brightness key-down, which arrives through the global and
 * local input monitors that start installs and stop removes. Levels the application writes itself
 * are handed over through record, so they are not echoed back.
 */
#include "Services/SystemDisplayMonitor.h"

#include "Platform/Input/FakeInputMonitors.h"

#include <gtest/gtest.h>

#include <cmath>
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

namespace {

// The monitor counts below are queried under exactly this mask, so a monitor installed with any
// other mask counts as absent.
constexpr uint64_t watchedEvents = InputEventMask::systemDefined | InputEventMask::leftMouseDown | InputEventMask::leftMouseDragged;

// The watcher on virtual time (polls every 0.15 s from t = 1000), readers returning what the test
// sets, and fake input monitors.
class SystemDisplayMonitorTest : public ::testing::Test {
protected:
    // The readers capture fixture members by reference, so a test changes volume or brightness and
    // the next poll reads the new value. The monitor is declared last: it is built after the
    // scheduler, inputs and readers' state, and destroyed before them, so its destructor can still
    // cancel its timer and remove its monitors.
    SystemDisplayMonitorTest()
        : monitor(
            0.15, [this] { return volume; }, [this] { return brightness; }, [this] { return scheduler.now(); },
            [this](const OverlaySnapshot& s) { changes.push_back(s); }, scheduler, inputs)
    {
    }

    // Each tick advances virtual time by one polling period of 0.15 s.
    void tick() { scheduler.advance(0.15); }
    // Key 2 down is one of the events the key table in OnlyBrightnessKeyDownsCount accepts.
    void pressBrightnessKey(int key = 2) { inputs.sendGlobal(mediaKeyEvent(key, true)); }
    static OverlaySnapshot volumeSnapshot(float level, bool muted)
    {
        return { ControlTarget::volume, level, muted, 0 };
    }
    static OverlaySnapshot brightnessSnapshot(float level) { return { ControlTarget::brightness, level, false, 0 }; }

    VirtualScheduler scheduler;
    bool monitorsInstalled() const
    {
        return inputs.globalMonitorCount(watchedEvents) == 1 && inputs.localMonitorCount(watchedEvents) == 1;
    }
    bool noMonitors() const
    {
        return inputs.globalMonitorCount(watchedEvents) == 0 && inputs.localMonitorCount(watchedEvents) == 0;
    }

    FakeInputMonitors inputs;
    // An empty optional stands for an unreadable volume. The starting values, 0.5 unmuted and 0.7,
    // are the baseline that start reads.
    std::optional<SystemDisplayMonitor::VolumeState> volume = SystemDisplayMonitor::VolumeState { 0.5f, false };
    float brightness = 0.7f;
    // Every snapshot the monitor reports, in order.
    std::vector<OverlaySnapshot> changes;
    SystemDisplayMonitor monitor;
};

TEST_F(SystemDisplayMonitorTest, StartTakesABaselineAndReportsVolumeChanges)
{
    // start reads both levels as the baseline, so the first poll with unchanged readers reports
    // nothing.
    monitor.start();
    tick();
    EXPECT_TRUE(changes.empty());
    // 0.52 is 52 %, against the baseline of 50 %.
    volume = { 0.52f, false };
    tick();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], volumeSnapshot(0.52f, false));
    EXPECT_TRUE(changes[0].isDial());
    tick();
    EXPECT_EQ(changes.size(), 1u) << "an unchanged level is reported once";
}

TEST_F(SystemDisplayMonitorTest, VolumeCountsWholePercentsAndMute)
{
    const struct {
        float from, to;
        bool mutedFrom, mutedTo;
        bool reported;
    } cases[] = {
        { 0.494f, 0.496f, false, false, true },  // 49 → 50
        { 0.501f, 0.504f, false, false, false }, // 50 → 50
        { 0.5f, 0.5f, false, true, true },       // muted at the same level
        { 0.125f, 0.13f, false, false, false },  // 12.5 rounds away from zero: 13 → 13
        { 0.3f, NAN, false, false, true },
    };
    // Each case stops and restarts the monitor so that `from` is the baseline, then one poll reads
    // `to`. A NaN reading counts as a change from 30 %.
    for (const auto& c : cases) {
        monitor.stop();
        changes.clear();
        volume = { c.from, c.mutedFrom };
        monitor.start();
        volume = { c.to, c.mutedTo };
        tick();
        EXPECT_EQ(changes.size(), c.reported ? 1u : 0u) << c.from << " → " << c.to;
    }
}

TEST_F(SystemDisplayMonitorTest, UnreadableVolumeKeepsTheLastGoodReading)
{
    monitor.start();
    // The empty reading is skipped and 0.5 stays the known level, so the later 0.8 is the first
    // difference.
    volume.reset();
    tick();
    tick();
    EXPECT_TRUE(changes.empty());
    volume = { 0.8f, false };
    tick();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], volumeSnapshot(0.8f, false));
}

TEST_F(SystemDisplayMonitorTest, OwnChangesAreNotEchoed)
{
    monitor.start();
    volume = { 0.3f, false };
    monitor.record(volumeSnapshot(0.3f, false));
    brightness = 0.4f;
    monitor.record(brightnessSnapshot(0.4f));
    monitor.record(OverlaySnapshot(ControlTarget::actions, 0.9f, true, 0)); // not a level: ignored
    pressBrightnessKey(); // even inside the key window, the recorded level is the known one
    // Six ticks, 0.9 s, also outlast the key window.
    for (int i = 0; i < 6; ++i)
        tick();
    EXPECT_TRUE(changes.empty());
}

TEST_F(SystemDisplayMonitorTest, KeyPressThenBrightnessChangeIsReportedAtTheNextPoll)
{
    monitor.start();
    tick(); // t = 1000.15
    // The key comes at 1000.15 and the poll at 1000.3 sees 0.75 inside its window.
    pressBrightnessKey();
    brightness = 0.75f;
    tick(); // 0.15 s after the key
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], brightnessSnapshot(0.75f));

    // A key 0.2 s before the poll that sees the change.
    monitor.recordBrightnessKeyDown(scheduler.now() - 0.05); // 1000.25
    brightness = 0.8f;
    tick(); // 1000.45
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1], brightnessSnapshot(0.8f));

    scheduler.advance(0.3); // 1000.75, the key window's last moment, with nothing new
    brightness = 0.9f;
    tick(); // 0.65 s after the key: the window has closed
    tick();
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(SystemDisplayMonitorTest, ChangeSeenBeforeTheKeyIsReportedWhenTheKeyComes)
{
    monitor.start();
    brightness = 0.6f;
    tick(); // pending since 1000.15
    brightness = 0.55f;
    tick(); // still pending, level followed
    // Time is now 1000.45 and 0.55 is still pending.
    scheduler.advance(0.15);
    EXPECT_TRUE(changes.empty());
    // The key, 0.3 s after the change was first seen, reports the pending level at once from
    // inside this call rather than at a poll.
    monitor.recordBrightnessKeyDown(1000.15 + 0.3);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], brightnessSnapshot(0.55f));
    // 0.55 is now the known level, so the next poll stays quiet.
    tick();
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SystemDisplayMonitorTest, ChangeWithoutKeyBecomesTheBaselineSilently)
{
    monitor.start();
    brightness = 0.3f;
    for (int i = 0; i < 6; ++i) // seen at 1000.15, absorbed at the first tick more than 0.5 s later
        tick();
    EXPECT_TRUE(changes.empty());
    monitor.recordBrightnessKeyDown(); // too late for that change, and 0.3 is the known level now
    tick();
    EXPECT_TRUE(changes.empty());
    brightness = 0.35f;
    tick();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], brightnessSnapshot(0.35f));
}

TEST_F(SystemDisplayMonitorTest, OnlyBrightnessKeyDownsCount)
{
    const struct {
        int16_t subtype;
        int64_t data1;
        bool counts;
    } cases[] = {
        { 8, (2 << 16) | (0x0A << 8), true },
        { 8, (3 << 16) | (0x0A << 8) | 1, true }, // a repeat
        { 8, (2 << 16) | (0x0B << 8), false },    // key up
        { 8, (0 << 16) | (0x0A << 8), false },    // volume up
        { 7, (2 << 16) | (0x0A << 8), false },
        { 8, int64_t(0xFFFFFFFF00020A00), true }, // high bits beyond the key are ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemDisplayMonitor::isBrightnessKeyDown(c.subtype, c.data1), c.counts) << std::hex << c.data1;

    // Neither a key release nor a mouse click or drag releases the pending 0.2.
    monitor.start();
    brightness = 0.2f;
    inputs.sendGlobal(mediaKeyEvent(2, false)); // a release
    InputEvent click { InputEventType::leftMouseDown };
    click.location = QPointF(10, 10); // no control under a point can be told on Linux
    InputEvent drag { InputEventType::leftMouseDragged };
    drag.location = QPointF(12, 10);
    for (const InputEvent& mouse : { click, drag }) {
        inputs.sendGlobal(mouse);
        EXPECT_EQ(inputs.sendLocal(mouse), mouse) << "our own windows get their events unchanged";
    }
    tick();
    EXPECT_TRUE(changes.empty());
    const InputEvent ownKey = mediaKeyEvent(3, true); // this application's own key press
    // The key-down seen by the local monitor reports the pending level immediately, with no tick.
    EXPECT_EQ(inputs.sendLocal(ownKey), ownKey);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], brightnessSnapshot(0.2f));
}

TEST_F(SystemDisplayMonitorTest, StopForgetsAndStartTakesANewBaseline)
{
    monitor.start();
    monitor.start();
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "a second start adds no timer";
    EXPECT_TRUE(monitorsInstalled()) << "one global and one local monitor of key, click and drag events";
    pressBrightnessKey();
    brightness = 0.1f;
    // stop cancels the timer, removes both monitors and drops the key press before it.
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(noMonitors());

    volume = { 0.9f, true };
    tick();
    pressBrightnessKey(); // stopped: no monitor hears it
    // start reads 0.9, muted, and 0.1 as its new baseline.
    monitor.start();
    tick();
    tick();
    EXPECT_TRUE(changes.empty()) << "levels changed while stopped are the new baseline";
}

TEST_F(SystemDisplayMonitorTest, WithoutGlobalMonitorsOwnWindowsKeysStillCount)
{
    inputs.setGlobalMonitorsAvailable(false); // no X display
    monitor.start();
    // With no global monitor available, only the local one is installed.
    EXPECT_EQ(inputs.localMonitorCount(watchedEvents), 1);
    brightness = 0.25f;
    inputs.sendLocal(mediaKeyEvent(2, true));
    tick();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], brightnessSnapshot(0.25f));
    monitor.stop();
    EXPECT_TRUE(noMonitors());
}

TEST_F(SystemDisplayMonitorTest, StoppingFromTheHandlerEndsTheTick)
{
    int brightnessReads = 0;
    // The callback reaches the monitor through this pointer, which is set once the monitor exists.
    SystemDisplayMonitor* self = nullptr;
    SystemDisplayMonitor stopping(
        0.15, [this] { return volume; }, [&] { ++brightnessReads; return brightness; },
        [this] { return scheduler.now(); }, [&](const OverlaySnapshot&) { self->stop(); }, scheduler, inputs);
    self = &stopping;
    stopping.start();
    volume = { 0.1f, false };
    // The poll reports the volume first; the handler's stop ends that poll before brightness is
    // read.
    tick();
    EXPECT_FALSE(stopping.isRunning());
    EXPECT_EQ(brightnessReads, 1) << "only the baseline: the stopped tick reads no brightness";
}

TEST_F(SystemDisplayMonitorTest, DestroyedWatcherLeavesNoTimer)
{
    {
        // Its destructor cancels the pending timer and removes its monitors.
        SystemDisplayMonitor shortLived(
            0.15, [] { return std::nullopt; }, [] { return 0.5f; }, [] { return 0.0; }, [](const OverlaySnapshot&) { },
            scheduler, inputs);
        shortLived.start();
        EXPECT_EQ(scheduler.pendingCount(), 1u);
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_TRUE(noMonitors());
}

} // namespace
