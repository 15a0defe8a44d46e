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

namespace {

// A model on the session's sound server, with a recorded touchpad turn plugged in: play() starts the
// model and delivers the recording. Gesture timing follows the recording's clock; the model's own
// timers stay on virtual time.
struct RecordedTurn {
    explicit RecordedTurn(const char* fixture)
    {
        auto recording = EvdevRecording::loadEvemu(std::string(TAVIREL_FIXTURES_DIR) + "/" + fixture);
        EXPECT_TRUE(recording) << fixture;
        rig.volume = std::make_shared<SystemVolumeService>(std::make_shared<PulseAudioObjects>());
        rig.gestureScheduler = &gestureScheduler;
        if (recording)
            rig.touchpads.plugIn(std::move(*recording));
    }

    void play(TavirelModel& model)
    {
        model.start();
        rig.touchpads.deliverAll([&] {
            GestureMonitorHarness::processMainQueue();
            gestureScheduler.runNextTurns();
        });
    }

    ModelRig rig;
    ClockScheduler gestureScheduler { rig.touchpadClock };
};

// The sink's level in whole percent, as pactl reads it (65536 is 100 %); -1 without a sink.
int sinkPercent(const PulseTestServer& server)
{
    const auto sink = server.defaultSinkVolumes();
    return sink.empty() ? -1 : int(std::lround(sink.front() / 655.36));
}

} // namespace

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
    RecordedTurn turn("rotate-clockwise-slow.evemu");
    ModelRig& rig = turn.rig;
    TavirelModel& model = rig.make();
    EXPECT_EQ(model.volumePercent(), 50);
    turn.play(model);

    const int percent = sinkPercent(server);
    EXPECT_GT(percent, 70) << "a slow clockwise turn raises the volume well above 50 %";
    EXPECT_EQ(model.volumePercent(), percent);
    EXPECT_EQ(model.lastInputSource(), QString("Touchpad contacts"));

    const auto shown = rig.hud->shown();
    ASSERT_GT(shown.size(), 10u);
    EXPECT_TRUE(shown.back().isDial());
    EXPECT_EQ(shown.back().target, ControlTarget::volume);
    EXPECT_EQ(shown.back().percentage(), percent);

    const UsageDay counted = rig.stats->currentStats().totals();
    EXPECT_EQ(counted.volumeSessions, 1);
    EXPECT_NEAR(counted.volumeDeltaPercent, percent - 50, 1.0);
    rig.scheduler.advance(UsageStatsStore::publishDelay);
    EXPECT_EQ(rig.stats->stats().totals().volumeSessions, 1) << "published half a second later";
    server.resetDefaultSink();
}

// The sink at 150 % (a desktop mixer's own range): a recorded turn up leaves it there and the HUD says
// 150 %; a turn down lowers it from 150 %, by as much as the same turn lowers it from 100 %. Before,
// the read capped it at 100 %, so a turn up pulled it down to 100 % and a turn down went on from there.
TEST(TavirelModelPulse, ARecordedRotationNeverRaisesASinkAboveFullAndLowersItFromThere)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));
    const auto sinkPercentAfter = [&](const char* start, const char* fixture, std::vector<OverlaySnapshot>* shown) {
        EXPECT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", start }));
        RecordedTurn turn(fixture);
        TavirelModel& model = turn.rig.make();
        turn.play(model);
        const int percent = sinkPercent(server);
        EXPECT_EQ(model.volumePercent(), percent) << start << " " << fixture;
        if (shown)
            *shown = turn.rig.hud->shown();
        return percent;
    };

    std::vector<OverlaySnapshot> shown;
    EXPECT_EQ(sinkPercentAfter("150%", "rotate-clockwise-slow.evemu", &shown), 150);
    ASSERT_FALSE(shown.empty());
    for (const OverlaySnapshot& snapshot : shown)
        EXPECT_EQ(snapshot.percentage(), 150);

    const int fromFull = sinkPercentAfter("100%", "rotate-counterclockwise.evemu", nullptr);
    ASSERT_LT(fromFull, 100);
    EXPECT_NEAR(sinkPercentAfter("150%", "rotate-counterclockwise.evemu", nullptr), 150 - (100 - fromFull), 1);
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
