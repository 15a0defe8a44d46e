/*
 * Decides what the settings page shows without touching any widget. It holds the fixed list of
 * cards with their titles, symbols and red-accent flags. rows() takes a SettingsPageState snapshot
 * and returns, for one card, the rows to show now in order, with their texts. SettingsPageView
 * builds every possible row once, shows only the rows that rows() returns and copies their texts
 * in, so rows() is the one place where conditional rows are chosen. The summary helpers build
 * one-line descriptions joined by a middle-dot separator.
 */
#include "Views/Popover/SettingsPageModel.h"

#include "Platform/Locale/TextFromUtf8.h"

namespace tavirel::SettingsPageModel {

namespace {

// Spaces around a middle dot, shared by both summaries.
const QString separator = QStringLiteral(" \u00B7 ");

} // namespace

// The order here is the top-to-bottom order the page lays out. Only dangerZone takes the red
// accent.
std::array<SettingsCardLook, 5> cards()
{
    return { {
        { SettingsCard::appearance, QStringLiteral("Appearance"), QStringLiteral("circle.lefthalf.filled"), false },
        { SettingsCard::overlay, QStringLiteral("Overlay"), QStringLiteral("square.on.square.dashed"), false },
        { SettingsCard::general, QStringLiteral("General"), QStringLiteral("gearshape"), false },
        { SettingsCard::data, QStringLiteral("Data"), QStringLiteral("externaldrive"), false },
        { SettingsCard::dangerZone, QStringLiteral("Danger Zone"), QStringLiteral("exclamationmark.triangle.fill"), true },
    } };
}

QString appearanceHelp(bool liquidGlassEnabled)
{
    return liquidGlassEnabled ? QStringLiteral("Use clear Liquid Glass throughout Tavirel.")
                              : QStringLiteral("Use solid, opaque surfaces throughout Tavirel.");
}

QString overlayHelp(bool showOverlay)
{
    return showOverlay ? QStringLiteral("Mirror changes made with media keys or other system controls. "
                                        "The desktop's own overlay may also appear.")
                       : QStringLiteral("Turn on the floating overlay to mirror system volume and brightness changes.");
}

QString channelHelp(UpdateChannel channel, bool updatesSetUp)
{
    // The missing-feed message is checked first, so it reads the same on either channel.
    if (!updatesSetUp)
        return QStringLiteral("Updates are not set up in this build: it names no update feed for this channel, so "
                              "Tavirel does not check for updates.");
    return channel == UpdateChannel::stable ? QStringLiteral("Stable receives tested public releases.")
                                            : QStringLiteral("Beta receives previews and all stable releases.");
}

QString openPermissionsTitle()
{
    return QStringLiteral("Open Permission Help");
}

QString damagedStatisticsNote(const SettingsPageState::DamagedStatistics& damaged)
{
    // Said where the one way to clear them is: they stay until deleted, and nothing counted now is
    // saved over them.
    const QString where = damaged.file.isEmpty() ? QStringLiteral("in the settings")
                                                 : QStringLiteral("in the settings file %1").arg(damaged.file);
    // The two-argument arg fills %1 and %2 in a single pass, so a % sign inside notKept is not
    // read as another placeholder.
    return QStringLiteral("Tavirel could not read its stored statistics, nor keep a copy of them aside: %1. They stay "
                          "%2 as they are, and the statistics counted from now on are not saved, until you delete "
                          "all statistics.")
        .arg(damaged.notKept, where);
}

std::vector<SettingsRowContent> rows(SettingsCard card, const SettingsPageState& state)
{
    using R = SettingsRow;
    std::vector<SettingsRowContent> shown;
    // Text and detail default to empty, which suits dividers and rows whose widget carries its own
    // captions.
    const auto add = [&shown](R row, const QString& text = { }, const QString& detail = { }) {
        shown.push_back({ row, text, detail });
    };
    switch (card) {
    case SettingsCard::appearance:
        add(R::liquidGlassSwitch, QStringLiteral("Liquid Glass"));
        add(R::appearanceHelp, appearanceHelp(state.liquidGlassEnabled));
        break;
    case SettingsCard::overlay:
        add(R::showOverlaySwitch, QStringLiteral("Show floating overlay"));
        add(R::systemControlOverlaysSwitch, QStringLiteral("Show Tavirel for Volume & Brightness"));
        add(R::overlayHelp, overlayHelp(state.showOverlay));
        // The screen-position divider and picker appear only while the overlay is on. For example,
        // the overlay card yields 3 rows when the overlay is off and 5 when it is on.
        if (state.showOverlay) {
            add(R::screenPositionDivider);
            add(R::screenPositionPicker, QStringLiteral("Screen position"), textFromUtf8(title(state.overlayPosition)));
        }
        break;
    case SettingsCard::general:
        add(R::launchAtLoginSwitch, QStringLiteral("Launch at login"));
        // This depends only on whether the optional holds a value, so an empty message still adds
        // the row.
        if (state.launchAtLoginError)
            add(R::launchAtLoginError, *state.launchAtLoginError);
        add(R::permissionsDivider);
        // Exactly one of the two permission rows is returned.
        if (state.permissionsSatisfied)
            add(R::permissionsGranted, QStringLiteral("Permissions"), QStringLiteral("Granted"));
        else
            add(R::permissionsNeeded, QStringLiteral("Permissions"), openPermissionsTitle());
        add(R::replayDivider);
        add(R::replayOnboardingButton, QStringLiteral("Replay Onboarding"));
        add(R::channelDivider);
        add(R::updateChannelPicker, QStringLiteral("Update channel"), textFromUtf8(title(state.channel)));
        add(R::channelHelp, channelHelp(state.channel, state.updatesSetUp));
        // The check button and its divider need a configured feed. The channel picker and its help
        // line are always listed.
        if (state.updatesSetUp) {
            add(R::checkDivider);
            add(R::checkForUpdatesButton, QStringLiteral("Check for Updates\u2026"));
        }
        add(R::diagnosticsDivider);
        // The diagnostic lines are always listed, even when their values are empty.
        add(R::inputBackendLine, QStringLiteral("Input backend"), state.gestureBackendDescription);
        add(R::lastInputLine, QStringLiteral("Last input"), state.lastInputSource);
        break;
    case SettingsCard::data:
        add(R::dataHelp, QStringLiteral("Your statistics stay on this computer. Export a backup or create a "
                                        "social-ready image before clearing them."));
        add(R::dataButtons, QStringLiteral("Export Statistics\u2026"), QStringLiteral("Copy Share Image"));
        // Like the launch error above, the status row appears whenever the optional is set.
        if (state.dataStatus)
            add(R::dataStatus, *state.dataStatus);
        break;
    case SettingsCard::dangerZone:
        add(R::dangerHelp, QStringLiteral("Deleting statistics is permanent and cannot be undone. Export them "
                                          "first if you may want them later."));
        // The note goes between the help and the delete button, which is the only way the note
        // says the damage clears.
        if (state.damagedStatistics)
            add(R::damagedStatisticsNote, damagedStatisticsNote(*state.damagedStatistics));
        add(R::deleteButton, QStringLiteral("Delete All Statistics\u2026"));
        break;
    }
    return shown;
}

QString overlaySummary(bool showOverlay, OverlayPosition position, HUDAppearanceMode appearance)
{
    // When the overlay is off, the position and appearance are ignored.
    if (!showOverlay)
        return QStringLiteral("Off");
    return QStringLiteral("On") + separator + textFromUtf8(title(position)) + separator + textFromUtf8(shortTitle(appearance));
}

QString generalSummary(const std::optional<QString>& shortVersion, bool launchAtLogin)
{
    // A missing version and an empty one both read as an em dash. For example, "1.2" with the
    // login item on gives "v1.2 · Login item on".
    const QString version = shortVersion && !shortVersion->isEmpty() ? *shortVersion : QStringLiteral("\u2014");
    return QStringLiteral("v") + version + separator
        + (launchAtLogin ? QStringLiteral("Login item on") : QStringLiteral("Login item off"));
}

} // namespace tavirel::SettingsPageModel
