#include "PopoverTestRig.h"

#include "Services/SystemDisplayMonitor.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/AboutView.h"
#include "support/PulseTestServer.h"

using namespace tavirel;
using namespace tavirel::test;

namespace {

class AboutViewPulse : public PopoverTest { };

// pactl moves and mutes the sink while the About page is open (the switch for outside changes off, as by
// default): the status line follows within a poll, as the level card does. Before, it kept saying
// "Volume 150%" until the page was opened again.
TEST_F(AboutViewPulse, TheStatusLineFollowsTheOutputWhileThePageIsOpen)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "98304" })); // 150 %
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));
    rig.useSessionSoundServer();
    ASSERT_FALSE(model().showSystemControlOverlays());
    const auto view = makeView(nullptr, MenuBarPage::about);
    auto* about = view->findChild<AboutView*>();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->isVisible());
    EXPECT_EQ(about->levelLabel()->text(), "Volume 150%");

    const struct {
        QStringList pactl;
        const char* shown;
    } changes[] = {
        { { "set-sink-volume", "@DEFAULT_SINK@", "42%" }, "Volume 42%" },
        { { "set-sink-mute", "@DEFAULT_SINK@", "1" }, "Volume 42% (muted)" },
        { { "set-sink-mute", "@DEFAULT_SINK@", "0" }, "Volume 42%" },
    };
    for (const auto& c : changes) {
        ASSERT_TRUE(server.pactl(c.pactl));
        EXPECT_TRUE(waitUntil([&] {
            rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
            return about->levelLabel()->text() == c.shown;
        })) << c.shown << ": still shows " << about->levelLabel()->text().toStdString();
    }
    server.resetDefaultSink();
}

} // namespace
