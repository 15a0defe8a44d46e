/*
 * Checks the permissions section in two layers: the pure model function turns an Inputs value into
 * a Content value (granted flag, request rows, hint, notice), and the widget built on the popover
 * model shows that content. The widget's Grant buttons hand a pane and a source rectangle to the
 * fixture's permission flow. Grants show only after the model rereads permissions.
 */
#include "PopoverTestRig.h"

#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Popover/PermissionsSectionContent.h"

using namespace tavirel;
using tavirel::test::PopoverTest;
namespace M = PermissionsSectionModel;

TEST(PermissionsSectionModel, RowsAndHintFollowThePermissionState)
{
    const auto im = PermissionPane::inputMonitoring;
    const auto ax = PermissionPane::accessibility;
    const QString ruleHint = "Grant shows the one command that lets Tavirel read your touchpad.";
    const QString replugHint = "Tavirel's touchpad rule is installed, but your touchpad cannot be read yet: plug it in "
                               "again, or log out and back in.";
    const QString commandsHint = "Grant shows the commands that give Tavirel this access; run them in a terminal.";
    const QString activeHint = "Background control is active. The Touchpad Access grant may update after a relaunch.";
    const QString noTouchpadNotice = "No touchpad is connected. The gestures start by themselves when you connect one.";
    const M::RequestRow imRow { im, "Grant Touchpad Access", "Lets the zeri work while other apps are active." };
    const M::RequestRow axMedia { ax, "Grant Key Control", "Required for the Play/Pause media key." };
    const auto unreadable = TouchpadAccess::unreadable;
    const auto noTouchpad = TouchpadAccess::noTouchpad;
    const KeyControlNeed none;
    const KeyControlNeed media { true, false };
    // Each case pairs one set of inputs with the whole content expected from it; in Content the
    // hint comes before the notice, as the "no touchpad" cases show.
    struct Case {
        const char* what;
        M::Inputs in;
        M::Content out;
    };
    const Case cases[] = {
        { "nothing granted", { false, false, media, false, false, unreadable },
            { false, { imRow, axMedia }, ruleHint, { } } },
        { "rule installed, not yet applied", { false, false, none, false, false,
            TouchpadAccess::unreadableRuleInstalled }, { false, { imRow }, replugHint, { } } },
        // Nothing to grant for a touchpad that is not there: no Input Monitoring row, the card says why.
        { "no touchpad", { false, false, none, false, false, noTouchpad },
            { false, { }, { }, noTouchpadNotice } },
        { "no touchpad, accessibility missing", { false, false, media, false, false, noTouchpad },
            { false, { axMedia }, commandsHint, noTouchpadNotice } },
        { "raw input, accessibility missing", { false, true, media, false, true, unreadable },
            { false, { axMedia }, activeHint, { } } },
        { "background control, accessibility missing", { false, true, media, false, false, unreadable },
            { false, { axMedia }, commandsHint, { } } },
        { "key actions, accessibility missing", { false, true, { false, true }, false, false, unreadable },
            { false, { { ax, "Grant Key Control", "Required for the keys your gesture actions send." } }, commandsHint, { } } },
        { "accessibility trusted", { true, true, media, true, false }, { true, { }, { }, { } } },
    };
    for (const Case& c : cases) {
        // Content is compared as a whole, so an extra row, a changed reason or a stray hint or
        // notice fails the case, not only the fields a case is about.
        const M::Content content = M::content(c.in);
        EXPECT_EQ(content, c.out) << c.what;
        // No card says there is nothing to grant above a Grant button.
        if (!content.requests.empty()) {
            // This holds across the table: whenever at least one request row exists, neither text
            // may claim nothing is left to grant.
            EXPECT_FALSE(content.notice.contains("nothing to grant") || content.hint.contains("nothing to grant")) << c.what;
        }
    }
    EXPECT_EQ(M::grantedText, "All set — Tavirel has the access it needs.");
}

// The Key Control row names what the chosen gestures send as keys, never brightness (which goes to
// the backlight here).
TEST(PermissionsSectionModel, TheKeyControlReasonNamesWhatIsSentAsKeys)
{
    // The reason text depends only on the two KeyControlNeed flags; with both set, the two phrases
    // are joined by "and".
    EXPECT_EQ(M::keyControlReason({ true, false }), "Required for the Play/Pause media key.");
    EXPECT_EQ(M::keyControlReason({ false, true }), "Required for the keys your gesture actions send.");
    EXPECT_EQ(M::keyControlReason({ true, true }),
        "Required for the Play/Pause media key and the keys your gesture actions send.");
}

TEST(PermissionsSectionModel, TheGuideGrowsFromA32PointSquareOnThePointer)
{
    // The square is centred on the point: 500 − 16 = 484 and 300 − 16 = 284, with a 32-point side.
    EXPECT_EQ(M::sourceFrame(QPointF(500, 300)), QRectF(484, 284, 32, 32));
}

TEST_F(PopoverTest, GrantButtonsStartTheGuideFromThePointer)
{
    rig.privacy->accessibilityTrusted = false;
    rig.privacy->inputMonitoringTrusted = false;
    // The pointer callback returns the fixture's pointer; the expected source below equals
    // sourceFrame at (500, 300).
    PermissionsSectionContent content(model(), permissionFlow, [this] { return pointer; });
    // With both trusts false there are two Grant buttons, and the second is the accessibility one,
    // as the recorded start's pane confirms.
    ASSERT_EQ(content.grantButtons().size(), 2u);
    content.grantButtons()[1]->click();
    ASSERT_EQ(permissionFlow.starts.size(), 1u);
    EXPECT_EQ(permissionFlow.starts[0].pane, PermissionPane::accessibility);
    EXPECT_EQ(permissionFlow.starts[0].source, QRectF(484, 284, 32, 32));

    // A grant shows when the model reads it, not when the button is pressed.
    EXPECT_FALSE(content.shown().granted);
    rig.privacy->accessibilityTrusted = true;
    rig.privacy->inputMonitoringTrusted = true;
    // Setting the fake's flags alone changes nothing shown; refreshPermissions is what moves the
    // content to granted.
    model().refreshPermissions();
    EXPECT_TRUE(content.shown().granted);
    ASSERT_NE(content.openSettingsButton(), nullptr);
    EXPECT_EQ(content.openSettingsButton()->text(), "Open Permission Help");
    content.openSettingsButton()->click();
    ASSERT_FALSE(rig.privacy->openedAddresses.empty());
    // The opened address is mapped back to a pane, so the test holds whatever address form the
    // privacy service uses.
    EXPECT_EQ(PrivacyAccess::paneForAddress(rig.privacy->openedAddresses.back()), PrivacyPane::inputMonitoring);
}
