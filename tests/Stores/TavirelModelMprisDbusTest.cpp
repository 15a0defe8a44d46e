/*
 * Tests media playback status queries over a private D-Bus on which fake players are started. The
 * first test starts fake players for each case, asks MprisMediaPlayback for a combined status with
 * a bound of 0.2, and checks both the answer and that the call returns within two seconds. The
 * second test presses the three-finger play/pause gesture on the model and reads the caption and
 * glyph the HUD shows, once with an answering player and once with a silent one. Each test skips
 * when no private bus address is set or the connection fails.
 */
#include "Stores/TavirelModel.h"

#include "Platform/Media/MprisMediaPlayback.h"
#include "support/FakeMediaPlayer.h"
#include "support/ModelRig.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// The code under test reaches the private bus on a connection of its own, as it reaches the session
// bus in the program.
QDBusConnection queryBus()
{
    // The fixed name makes connectToBus return the already open connection on later calls instead
    // of opening a new one each time.
    static const QString name = QStringLiteral("tavirel-media-query");
    return QDBusConnection::connectToBus(FakeMediaPlayer::busAddress(), name);
}

// Expands to an if statement followed by a streamed skip message, so it must stand as a statement
// of its own at the start of a test body; GTEST_SKIP returns from the test.
#define SKIP_WITHOUT_BUS()                                                             \
    if (FakeMediaPlayer::busAddress().isEmpty() || !queryBus().isConnected())          \
        GTEST_SKIP() << "no private D-Bus (the test command starts one for the dbus label)"

struct Player {
    const char* name;
    const char* status;
    FakeMediaPlayer::Behaviour behaviour = FakeMediaPlayer::Behaviour::answers;
};

TEST(MprisMediaPlayback, CombinesThePlayersAnswersWithinTheBound)
{
    SKIP_WITHOUT_BUS();
    const struct {
        const char* name;
        std::vector<Player> players;
        // nullopt means no status could be combined: there are no players, the status text is
        // unrecognised, or only silent players are present.
        std::optional<MediaPlaybackStatus> expected;
    } cases[] = {
        { "none", { }, std::nullopt },
        { "paused", { { "one", "Paused" } }, MediaPlaybackStatus::paused },
        { "anyPlaying", { { "one", "Paused" }, { "two", "Playing" } }, MediaPlaybackStatus::playing },
        { "stopped", { { "one", "Stopped" } }, MediaPlaybackStatus::stopped },
        { "unknownText", { { "one", "Buffering" } }, std::nullopt },
        { "silentBesideAnswering", { { "hung", "Playing", FakeMediaPlayer::Behaviour::silent }, { "two", "Paused" } },
            MediaPlaybackStatus::paused },
        { "onlySilent", { { "hung", "Playing", FakeMediaPlayer::Behaviour::silent } }, std::nullopt },
    };
    MprisMediaPlayback playback(queryBus());
    for (const auto& c : cases) {
        // The vector is rebuilt for each case, so the players of the previous case are destroyed
        // before the next query.
        std::vector<std::unique_ptr<FakeMediaPlayer>> players;
        for (const Player& p : c.players) {
            players.push_back(std::make_unique<FakeMediaPlayer>(p.name, p.status, p.behaviour));
            ASSERT_TRUE(players.back()->isRunning()) << c.name;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        // Playing outranks paused when players disagree, and a silent player is dropped rather
        // than waited on once the bound passes.
        EXPECT_EQ(playback.playbackStatus(0.2), c.expected) << c.name;
        // Far below the bus's own 25 s: the bound holds even for a player that never answers.
        EXPECT_LT(elapsed.elapsed(), 2000) << c.name;
    }
}

TEST(TavirelModelMpris, APressWhileMusicPlaysShowsPausedAndTheToggleServesWithoutAnAnswer)
{
    SKIP_WITHOUT_BUS();
    {
        // Music already plays at launch: the first press pauses it, and the HUD says so.
        FakeMediaPlayer player("music", "Playing");
        ASSERT_TRUE(player.isRunning());
        ModelRig rig;
        rig.mediaPlayback = std::make_shared<MprisMediaPlayback>(queryBus());
        TavirelModel& model = rig.make();
        model.gestureMonitor()->onThreeFinger(ThreeFingerAction::playPause);
        ASSERT_FALSE(rig.hud->shown().empty());
        const auto* glyph = rig.hud->shown().back().glyph();
        ASSERT_TRUE(glyph);
        EXPECT_EQ(glyph->caption, "Paused");
        EXPECT_EQ(glyph->systemImage, "pause.fill");
    }
    {
        FakeMediaPlayer hung("hung", "Playing", FakeMediaPlayer::Behaviour::silent);
        ASSERT_TRUE(hung.isRunning());
        ModelRig rig;
        rig.mediaPlayback = std::make_shared<MprisMediaPlayback>(queryBus());
        TavirelModel& model = rig.make();
        // The silent player gives the toggle no status answer, yet two presses still show Playing
        // and then Paused, and each press returns within two seconds.
        for (const char* expected : { "Playing", "Paused" }) {
            QElapsedTimer elapsed;
            elapsed.start();
            model.gestureMonitor()->onThreeFinger(ThreeFingerAction::playPause);
            EXPECT_LT(elapsed.elapsed(), 2000);
            EXPECT_EQ(rig.hud->shown().back().glyph()->caption, expected);
        }
    }
}

} // namespace
