#include "PopoverTestRig.h"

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
    EXPECT_EQ(AboutView::status(true, ControlTarget::volume, 35, 80), (S { "Enabled", "checkmark.circle.fill", "Volume 35%" }));
    EXPECT_EQ(AboutView::status(false, ControlTarget::brightness, 35, 80), (S { "Disabled", "pause.circle", "Brightness 80%" }));
    EXPECT_EQ(AboutView::status(true, ControlTarget::actions, 20, 80).levelText, "Actions 80%");
    EXPECT_EQ(AboutView::status(true, ControlTarget::volume, 1000, 0).levelText, "Volume 1000%") << "no grouping";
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
