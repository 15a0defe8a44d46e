#include "PopoverTestRig.h"

#include "Services/SystemDisplayMonitor.h"

#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/AboutView.h"
#include "Views/Popover/AppMetadata.h"

using namespace tavirel;
using tavirel::test::PopoverTest;

TEST(AppMetadata, VersionReadsOnlyAText)
{
    const std::pair<std::optional<QVariantMap>, QString> cases[] = {
        { QVariantMap { { "CFBundleShortVersionString", "1.4.2" } }, "1.4.2" },
        { QVariantMap { { "CFBundleShortVersionString", "" } }, "" },
        { QVariantMap { { "CFBundleShortVersionString", 142 } }, "—" },
        { QVariantMap { { "otherKey", "1.4.2" } }, "—" },
        { std::nullopt, "—" },
    };
    for (const auto& [information, version] : cases)
        EXPECT_EQ(AppMetadata::marketingVersion(information), version);
    EXPECT_EQ(AboutView::versionText("1.4.2"), "Version 1.4.2");
}

TEST(AboutView, StatusLineTable)
{
    using S = AboutView::Status;
    EXPECT_EQ(AboutView::status(true, ControlTarget::volume, 35, 80, false), (S { "Enabled", "checkmark.circle.fill", "Volume 35%" }));
    EXPECT_EQ(AboutView::status(false, ControlTarget::brightness, 35, 80, false), (S { "Disabled", "pause.circle", "Brightness 80%" }));
    EXPECT_EQ(AboutView::status(true, ControlTarget::actions, 20, 80, false).levelText, "Actions 80%");
    EXPECT_EQ(AboutView::status(true, ControlTarget::volume, 1000, 0, false).levelText, "Volume 1000%") << "no grouping";
    // A muted output is said with the volume only: the other targets' levels do not sound.
    EXPECT_EQ(AboutView::status(true, ControlTarget::volume, 35, 80, true).levelText, "Volume 35% (muted)");
    EXPECT_EQ(AboutView::status(true, ControlTarget::brightness, 35, 80, true).levelText, "Brightness 80%");
    EXPECT_EQ(AboutView::status(true, ControlTarget::actions, 35, 80, true).levelText, "Actions 80%");
    // No sound output answers: said as the level card says it, not as a volume of 0 %.
    EXPECT_EQ(AboutView::status(true, ControlTarget::volume, std::nullopt, 80, false).levelText, "No sound output");
    EXPECT_EQ(AboutView::status(true, ControlTarget::brightness, std::nullopt, 80, false).levelText, "Brightness 80%");
}

TEST_F(PopoverTest, ShowingThePageReadsTheLevelsAgain)
{
    AboutView about(model(), "1.4.2");
    EXPECT_EQ(about.versionLabel()->text(), "Version 1.4.2");
    EXPECT_EQ(about.levelLabel()->text(), "Volume 50%");
    rig.setSpeaker(0.35f, false); // changed outside the program
    EXPECT_EQ(about.levelLabel()->text(), "Volume 50%");
    about.show();
    EXPECT_EQ(about.levelLabel()->text(), "Volume 35%");
    model().setIsEnabled(false);
    EXPECT_EQ(about.stateLabel()->text(), "Disabled");
    EXPECT_EQ(about.stateLabel()->symbol(), "pause.circle");
}

// While the page shows, a level changed elsewhere (the switch for outside changes off, as by default)
// shows after one poll, for the brightness target too; hidden, the page keeps no watch running.
TEST_F(PopoverTest, ThePageFollowsTheLevelsWhileItShows)
{
    ASSERT_FALSE(model().showSystemControlOverlays());
    AboutView about(model(), "1.4.2");
    about.show();
    rig.setSpeaker(0.42f, true);
    rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    EXPECT_EQ(about.levelLabel()->text(), "Volume 42% (muted)");

    model().setControlTarget(ControlTarget::brightness);
    rig.backlight->levels["eDP-1"] = 0.64f;
    rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
    EXPECT_EQ(about.levelLabel()->text(), "Brightness 64%");

    about.hide();
    EXPECT_FALSE(model().systemDisplayMonitor()->isRunning());
}
