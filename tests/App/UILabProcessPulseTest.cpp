// The UI lab never reaches the user's sound server: its smoke test moves the lab model's volume to 63 %
// on an in-memory output, while the real server's default sink keeps its level.

#include "support/PulseTestServer.h"
#include "support/UILabProcess.h"

#include <gtest/gtest.h>

using namespace tavirel::test;

TEST(UILabProcessPulse, SmokeTestLeavesTheSoundServerAlone)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("19661") }));
    const std::vector<int> before = server.defaultSinkVolumes();
    ASSERT_FALSE(before.empty());

    // The run sees the test server exactly as the program would see the user's.
    const UILabProcess lab;
    for (const char* surface : { "appkit", "" }) {
        const auto result = lab.run({ { "TAVIREL_UI_LAB_SMOKE", "1" }, { "TAVIREL_UI_RENDERER", surface } });
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(server.defaultSinkVolumes(), before) << surface;
        EXPECT_FALSE(server.defaultSinkMuted());
    }
}
