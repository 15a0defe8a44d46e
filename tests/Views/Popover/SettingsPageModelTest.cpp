/*
 * Checks the row decisions of SettingsPageModel without any widgets: rows() turns one card and a
 * SettingsPageState into an ordered list of SettingsRowContent (row id, text, detail), and the
 * tests compare either the id order or the exact wording. Each test builds its own fresh state, so
 * no test depends on another. cards() is checked for the card order, titles and red accent.
 * overlaySummary and generalSummary are checked for the one-line summaries.
 */
#include "Views/Popover/SettingsPageModel.h"

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

using R = SettingsRow;

// Reduces a card's rows to their ids in order, so a whole layout is compared in one EXPECT_EQ; a
// repeated or misplaced row shows up as a mismatch.
std::vector<R> ids(const std::vector<SettingsRowContent>& rows)
{
    std::vector<R> result;
    for (const SettingsRowContent& row : rows)
        result.push_back(row.row);
    return result;
}

// Returns the text of the first row with that id. When the id is absent it records a non-fatal
// failure and returns an empty QString, so the test goes on and the comparison after it fails too.
QString textOf(const std::vector<SettingsRowContent>& rows, R id)
{
    for (const SettingsRowContent& row : rows)
        if (row.row == id)
            return row.text;
    ADD_FAILURE() << "row not shown";
    return { };
}

// The rows of the Overlay and General cards over every showOverlay × permissions × channel case.
TEST(SettingsPageModel, RowsFollowOverlayPermissionsAndChannel)
{
    // The three loops cover 2 × 2 × 2 = 8 states, and SCOPED_TRACE labels every failure with the
    // case that produced it.
    for (bool showOverlay : { false, true }) {
        for (bool permissions : { false, true }) {
            for (UpdateChannel channel : { UpdateChannel::stable, UpdateChannel::beta }) {
                SCOPED_TRACE(testing::Message() << "overlay " << showOverlay << " permissions " << permissions
                                                << " channel " << storedName(channel));
                SettingsPageState state;
                state.showOverlay = showOverlay;
                state.permissionsSatisfied = permissions;
                state.channel = channel;
                // Fixed position and diagnostic strings give the picker's detail and the two
                // diagnostic lines known values to expect.
                state.overlayPosition = OverlayPosition::topTrailing;
                state.gestureBackendDescription = "Starting";
                state.lastInputSource = "No gesture yet";

                const auto overlay = SettingsPageModel::rows(SettingsCard::overlay, state);
                std::vector<R> expectedOverlay { R::showOverlaySwitch, R::systemControlOverlaysSwitch, R::overlayHelp };
                // The divider and the position picker follow the help only while the overlay is
                // shown, so the card has 3 rows when it is off and 5 when it is on.
                if (showOverlay)
                    expectedOverlay.insert(expectedOverlay.end(), { R::screenPositionDivider, R::screenPositionPicker });
                EXPECT_EQ(ids(overlay), expectedOverlay);
                EXPECT_EQ(textOf(overlay, R::overlayHelp),
                    showOverlay ? "Mirror changes made with media keys or other system controls. The desktop's own "
                                  "overlay may also appear."
                                : "Turn on the floating overlay to mirror system volume and brightness changes.");
                if (showOverlay) {
                    // topTrailing is shown to the user as "Top Right", so the picker's detail
                    // carries that wording rather than the enum name.
                    EXPECT_EQ(overlay.back(), (SettingsRowContent { R::screenPositionPicker, "Screen position", "Top Right" }));
                }

                const auto general = SettingsPageModel::rows(SettingsCard::general, state);
                // The General card has 13 rows in every case, and only index 2 changes with
                // permissions. The indexes 2, 6, 7, 11 and 12 used below depend on this exact
                // order, so inserting a row before them shifts every one.
                const std::vector<R> expectedGeneral { R::launchAtLoginSwitch, R::permissionsDivider,
                    permissions ? R::permissionsGranted : R::permissionsNeeded, R::replayDivider,
                    R::replayOnboardingButton, R::channelDivider, R::updateChannelPicker, R::channelHelp,
                    R::checkDivider, R::checkForUpdatesButton, R::diagnosticsDivider, R::inputBackendLine,
                    R::lastInputLine };
                EXPECT_EQ(ids(general), expectedGeneral);
                EXPECT_EQ(general[2], permissions
                        ? (SettingsRowContent { R::permissionsGranted, "Permissions", "Granted" })
                        : (SettingsRowContent { R::permissionsNeeded, "Permissions", "Open Permission Help" }));
                // Index 6 is the channel picker, whose detail names the channel; index 7 is the
                // help line under it.
                EXPECT_EQ(general[6].detail, channel == UpdateChannel::stable ? "Stable" : "Beta");
                EXPECT_EQ(general[7].text, channel == UpdateChannel::stable
                        ? "Stable receives tested public releases."
                        : "Beta receives previews and all stable releases.");
                EXPECT_EQ(general[11], (SettingsRowContent { R::inputBackendLine, "Input backend", "Starting" }));
                EXPECT_EQ(general[12], (SettingsRowContent { R::lastInputLine, "Last input", "No gesture yet" }));
            }
        }
    }
}

// A build without a feed for the channel says so where the update controls are, and offers no check.
TEST(SettingsPageModel, UpdatesNotSetUpInThisBuildOfferNoCheck)
{
    // Only updatesSetUp is changed from a default state, so the different help text comes from
    // that flag alone.
    SettingsPageState state;
    state.updatesSetUp = false;
    const auto general = SettingsPageModel::rows(SettingsCard::general, state);
    EXPECT_EQ(textOf(general, R::channelHelp), "Updates are not set up in this build: it names no update feed for "
                                               "this channel, so Tavirel does not check for updates.");
    // Checks every row, so the check button must be gone from the card entirely, not just moved to
    // another place.
    for (const SettingsRowContent& row : general)
        EXPECT_NE(row.row, R::checkForUpdatesButton);
}

TEST(SettingsPageModel, OptionalLinesAndTheFixedCards)
{
    SettingsPageState state;
    // The Appearance card has exactly two rows, both with an empty detail, and only the help
    // wording follows the glass flag.
    state.liquidGlassEnabled = false;
    EXPECT_EQ(SettingsPageModel::rows(SettingsCard::appearance, state),
        (std::vector<SettingsRowContent> { { R::liquidGlassSwitch, "Liquid Glass", "" },
            { R::appearanceHelp, "Use solid, opaque surfaces throughout Tavirel.", "" } }));
    state.liquidGlassEnabled = true;
    EXPECT_EQ(textOf(SettingsPageModel::rows(SettingsCard::appearance, state), R::appearanceHelp),
        "Use clear Liquid Glass throughout Tavirel.");

    // The login item's error shows under its switch only while there is one.
    state.launchAtLoginError = "Launch at login could not be updated: The login item /x/t.desktop could not be written: Read-only file system";
    // With an error set, the error row takes index 1 right under the launch-at-login switch, which
    // pushes every later General row down by one.
    const auto general = SettingsPageModel::rows(SettingsCard::general, state);
    EXPECT_EQ(general[1], (SettingsRowContent { R::launchAtLoginError, "Launch at login could not be updated: The login item /x/t.desktop could not be written: Read-only file system", "" }));

    // The data status line shows once an action has set it.
    EXPECT_EQ(ids(SettingsPageModel::rows(SettingsCard::data, state)), (std::vector<R> { R::dataHelp, R::dataButtons }));
    // The status row is missing before this point and is appended third, after the help and the
    // buttons, once a status is set.
    state.dataStatus = "Statistics deleted.";
    const auto data = SettingsPageModel::rows(SettingsCard::data, state);
    EXPECT_EQ(data[0].text, "Your statistics stay on this computer. Export a backup or create a social-ready image "
                            "before clearing them.");
    // One row holds both buttons: the export label is in text and the share label is in detail.
    EXPECT_EQ(data[1], (SettingsRowContent { R::dataButtons, "Export Statistics\u2026", "Copy Share Image" }));
    EXPECT_EQ(data[2], (SettingsRowContent { R::dataStatus, "Statistics deleted.", "" }));

    EXPECT_EQ(SettingsPageModel::rows(SettingsCard::dangerZone, state),
        (std::vector<SettingsRowContent> {
            { R::dangerHelp, "Deleting statistics is permanent and cannot be undone. Export them first if you may "
                             "want them later.", "" },
            { R::deleteButton, "Delete All Statistics\u2026", "" } }));

    // Five cards in order; only the Danger Zone is tinted red.
    const auto cards = SettingsPageModel::cards();
    // Titles are listed in the order cards() returns them; the red accent is expected on the
    // Danger Zone alone.
    const char* titles[] = { "Appearance", "Overlay", "General", "Data", "Danger Zone" };
    for (size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i].title, titles[i]);
        EXPECT_EQ(cards[i].redAccent, cards[i].card == SettingsCard::dangerZone);
    }
}

// Damaged statistics that could not be kept aside are told of in the Danger Zone, between its help and
// the button that removes them: why no copy was kept (what fills the file), where they stay, and that
// nothing counted now is saved until they are deleted.
TEST(SettingsPageModel, TheDangerZoneTellsOfDamagedStatisticsLeftInPlace)
{
    // Each case pairs the damage a state reports (a file path and a reason) with the exact note
    // the Danger Zone should show for it.
    const struct {
        SettingsPageState::DamagedStatistics damaged;
        const char* note;
    } cases[] = {
        { { "/home/ada/.config/tavirel/com.kestrune.tavirel.json",
              "the settings would take more than 1 MB, more than Tavirel reads back at start; most of it is the setting "
              "\u201cleftCustomShortcut\u201d (924 KB)" },
            "Tavirel could not read its stored statistics, nor keep a copy of them aside: the settings would take more "
            "than 1 MB, more than Tavirel reads back at start; most of it is the setting \u201cleftCustomShortcut\u201d "
            "(924 KB). They stay in the settings file /home/ada/.config/tavirel/com.kestrune.tavirel.json as they are, "
            "and the statistics counted from now on are not saved, until you delete all statistics." },
        { { "", "No space left on device" },
            "Tavirel could not read its stored statistics, nor keep a copy of them aside: No space left on device. They "
            "stay in the settings as they are, and the statistics counted from now on are not saved, until you delete "
            "all statistics." },
    };
    // In every case the note sits between the Danger Zone's help and the delete button, so the
    // warning is read before the button.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        SettingsPageState state;
        state.damagedStatistics = c.damaged;
        const auto rows = SettingsPageModel::rows(SettingsCard::dangerZone, state);
        EXPECT_EQ(ids(rows), (std::vector<R> { R::dangerHelp, R::damagedStatisticsNote, R::deleteButton }));
        // Compared as std::string so that a mismatch prints readable UTF-8, curly quotes included.
        EXPECT_EQ(textOf(rows, R::damagedStatisticsNote).toStdString(), c.note);
    }
}

// With the overlay off, the summary is "Off" for every position and look, as the loops over
// allCases show.
TEST(SettingsPageModel, Summaries)
{
    // Off whatever the position and look.
    for (OverlayPosition position : allCases<OverlayPosition>())
        for (HUDAppearanceMode mode : allCases<HUDAppearanceMode>())
            EXPECT_EQ(SettingsPageModel::overlaySummary(false, position, mode), "Off");
    // When on, the summary joins three parts with middle dots: "On", the position's title and the
    // look's short name.
    EXPECT_EQ(SettingsPageModel::overlaySummary(true, OverlayPosition::bottom, HUDAppearanceMode::clearLiquidGlass),
        "On \u00B7 Bottom Center \u00B7 Clear");
    EXPECT_EQ(SettingsPageModel::overlaySummary(true, OverlayPosition::topLeading, HUDAppearanceMode::frostedGlass),
        "On \u00B7 Top Left \u00B7 Frosted");

    // The version gets a "v" prefix and is followed by the login item's state.
    EXPECT_EQ(SettingsPageModel::generalSummary(QString("1.4.2"), true), "v1.4.2 \u00B7 Login item on");
    EXPECT_EQ(SettingsPageModel::generalSummary(QString("0.1.0"), false), "v0.1.0 \u00B7 Login item off");
    // A missing version and an empty one both print an em dash after the "v".
    EXPECT_EQ(SettingsPageModel::generalSummary(std::nullopt, false), "v\u2014 \u00B7 Login item off");
    EXPECT_EQ(SettingsPageModel::generalSummary(QString(), true), "v\u2014 \u00B7 Login item on");
}

} // namespace
