/*
 * Plays a recorded clockwise rotation through GestureMonitorHarness into PulseAudioObjects against
 * the default sink of a test PulseAudio server. The test is skipped when no server is available.
 * The sink starts at 50 % and unmuted. The test checks that every channel ends at the level the
 * last snapshot reported, that the reported adjustments add up to the sink's move, and that every
 * "adjust" output line is directly followed by a "level volume" line.
 */
#include "Services/GestureMonitor.h"

#include "Platform/Touchpad/EvdevRecording.h"
#include "Platform/Audio/PulseAudioObjects.h"
#include "support/GestureMonitorHarness.h"
#include "support/PulseTestServer.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace tavirel;
using namespace tavirel::test;

// A recorded rotation played through the whole road into the real volume service, against the
// PulseAudio null sink that the test command starts.
TEST(GestureMonitorPulse, ARotationTurnsTheNullSinkUpByWhatItReports)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "32768" })); // 50 %
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));
    auto recording = EvdevRecording::loadEvemu(std::string(TAVIREL_FIXTURES_DIR) + "/rotate-clockwise-slow.evemu");
    ASSERT_TRUE(recording);

    GestureMonitorHarness h({ *recording }, std::make_shared<PulseAudioObjects>());
    h.monitor->start();
    h.touchpads.deliverAll([] { GestureMonitorHarness::processMainQueue(); });

    ASSERT_GT(h.snapshots.size(), 10u);
    const float written = h.snapshots.back().level;
    // Changes are in percentage points, so dividing by 100 gives level units to compare with the
    // sink's move.
    const double reported = std::accumulate(h.changes.begin(), h.changes.end(), 0.0) / 100.0;
    const auto sink = server.defaultSinkVolumes();
    ASSERT_FALSE(sink.empty());
    for (int channel : sink)
        EXPECT_NEAR(channel / 65536.0, written, 1.0 / 256) << "the sink holds the level last written";
    EXPECT_NEAR(written - 0.5, reported, 0.005) << "the adjustments add up to the sink's move";
    EXPECT_GT(written - 0.5, 0.3);

    // Each step reports its adjustment right before its new level.
    size_t adjustments = 0;
    for (size_t i = 0; i < h.outputs.size(); ++i) {
        if (h.outputs[i].rfind("adjust ", 0) == 0) {
            ++adjustments;
            ASSERT_LT(i + 1, h.outputs.size());
            EXPECT_EQ(h.outputs[i + 1].rfind("level volume", 0), 0u);
        }
    }
    // One snapshot per adjustment.
    EXPECT_EQ(adjustments, h.snapshots.size());
    server.resetDefaultSink();
}
