#include "Stores/TavirelModel.h"

#include "Platform/Audio/PulseAudioObjects.h"
#include "Platform/Touchpad/EvdevRecording.h"
#include "support/GestureMonitorHarness.h"
#include "support/ModelRig.h"
#include "support/PulseTestServer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavirel;
using namespace tavirel::test;

// One recorded rotation, from the touchpad's events to the sound server, through the whole program
// state: the null sink's volume moves, the statistics count the turn, and the HUD is asked to show the
// percentage the sink now holds.
TEST(TavirelModelPulse, ARecordedRotationMovesTheSinkIsCountedAndShowsItsPercentage)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "32768" })); // 50 %
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));
    auto recording = EvdevRecording::loadEvemu(std::string(TAVIREL_FIXTURES_DIR) + "/rotate-clockwise-slow.evemu");
    ASSERT_TRUE(recording);

    ModelRig rig;
    rig.volume = std::make_shared<SystemVolumeService>(std::make_shared<PulseAudioObjects>());
    // Gesture timing follows the recording's clock; the model's own timers stay on virtual time.
    ClockScheduler gestureScheduler(rig.touchpadClock);
    rig.gestureScheduler = &gestureScheduler;
    rig.touchpads.plugIn(std::move(*recording));
    TavirelModel& model = rig.make();
    EXPECT_EQ(model.volumePercent(), 50);
    model.start();
    rig.touchpads.deliverAll([&] {
        GestureMonitorHarness::processMainQueue();
        gestureScheduler.runNextTurns();
    });

    const auto sink = server.defaultSinkVolumes();
    ASSERT_FALSE(sink.empty());
    const int sinkPercent = int(std::lround(sink.front() / 655.36));
    EXPECT_GT(sinkPercent, 70) << "a slow clockwise turn raises the volume well above 50 %";
    EXPECT_EQ(model.volumePercent(), sinkPercent);
    EXPECT_EQ(model.lastInputSource(), QString("Touchpad contacts"));

    const auto shown = rig.hud->shown();
    ASSERT_GT(shown.size(), 10u);
    EXPECT_TRUE(shown.back().isDial());
    EXPECT_EQ(shown.back().target, ControlTarget::volume);
    EXPECT_EQ(shown.back().percentage(), sinkPercent);

    const UsageDay counted = rig.stats->currentStats().totals();
    EXPECT_EQ(counted.volumeSessions, 1);
    EXPECT_NEAR(counted.volumeDeltaPercent, sinkPercent - 50, 1.0);
    rig.scheduler.advance(UsageStatsStore::publishDelay);
    EXPECT_EQ(rig.stats->stats().totals().volumeSessions, 1) << "published half a second later";
    server.resetDefaultSink();
}

// The sound server stopped: the model says there is no sound output (not 0 %), and hears the server
// come back through its socket's folder, without asking it again and again in between.
TEST(TavirelModelPulse, AStoppedSoundServerIsNoSoundOutputUntilItComesBack)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ModelRig rig;
    rig.useSessionSoundServer();
    TavirelModel& model = rig.make();
    EXPECT_TRUE(model.soundOutputAvailable());

    ASSERT_TRUE(server.stop());
    model.refreshVolume();
    EXPECT_FALSE(model.soundOutputAvailable());
    EXPECT_EQ(rig.scheduler.pendingCount(), 0u) << "nothing timed while no server shows up";

    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(waitUntil([&] {
        rig.scheduler.advance(TavirelModel::soundServerRetryDelay);
        return model.soundOutputAvailable();
    }, 5000));
    server.resetDefaultSink();
}
