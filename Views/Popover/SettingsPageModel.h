#pragma once

#include "Core/HUDAppearanceMode.h"
#include "Core/OverlayPosition.h"
#include "Core/UpdateChannel.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tavirel {

// The five cards of the settings page, top to bottom.
enum class SettingsCard { appearance, overlay, general, data, dangerZone };

// Every row a settings card can show. A card lists the ones that show now, in order.
enum class SettingsRow {
    liquidGlassSwitch,
    appearanceHelp,
    showOverlaySwitch,
    systemControlOverlaysSwitch,
    overlayHelp,
    screenPositionDivider,
    screenPositionPicker,
    launchAtLoginSwitch,
    launchAtLoginError,
    permissionsDivider,
    permissionsGranted, // the label and a green check mark
    permissionsNeeded,  // the label and the button that opens the permission help
    replayDivider,
    replayOnboardingButton,
    channelDivider,
    updateChannelPicker,
    channelHelp,
    checkDivider,
    checkForUpdatesButton,
    diagnosticsDivider,
    inputBackendLine,
    lastInputLine,
    dataHelp,
    dataButtons,
    dataStatus,
    dangerHelp,
    damagedStatisticsNote, // damaged statistics that stay in the file under their own key
    deleteButton,
};

// What the page reads of the model, the glass preference, the update service and the popover's
// data status line.
struct SettingsPageState {
    bool liquidGlassEnabled = true;
    bool showOverlay = true;
    bool showSystemControlOverlays = false;
    OverlayPosition overlayPosition = OverlayPosition::bottom;
    HUDAppearanceMode hudAppearance = HUDAppearanceMode::clearLiquidGlass;
    bool launchAtLogin = false;
    std::optional<QString> launchAtLoginError;
    // The build names an update feed for the chosen channel.
    bool updatesSetUp = true;
    bool permissionsSatisfied = false;
    UpdateChannel channel = UpdateChannel::stable;
    QString gestureBackendDescription;
    QString lastInputSource;
    std::optional<QString> dataStatus;
    // Stored statistics that could not be read, nor kept aside: the file that holds them (empty for
    // settings kept in memory) and why no copy could be kept.
    struct DamagedStatistics {
        QString file;
        QString notKept;
    };
    std::optional<DamagedStatistics> damagedStatistics;
};

// One visible row: its text (a title, a help line, a button's caption) and, where the row has a
// second text, that one (the check mark's label, the button beside a label, a diagnostic value).
struct SettingsRowContent {
    SettingsRow row;
    QString text;
    QString detail;

    bool operator==(const SettingsRowContent&) const = default;
};

struct SettingsCardLook {
    SettingsCard card;
    QString title;
    QString systemImage;
    bool redAccent; // the card's title and glass take the red tint
};

// The settings page's decisions, callable without a widget.
namespace SettingsPageModel {

std::array<SettingsCardLook, 5> cards();
std::vector<SettingsRowContent> rows(SettingsCard card, const SettingsPageState& state);

QString appearanceHelp(bool liquidGlassEnabled);
QString overlayHelp(bool showOverlay);
QString channelHelp(UpdateChannel channel, bool updatesSetUp = true);

// "Off", or "On · <position> · <appearance>".
QString overlaySummary(bool showOverlay, OverlayPosition position, HUDAppearanceMode appearance);
// "v<version> · Login item on|off"; a missing or empty version reads "—".
QString generalSummary(const std::optional<QString>& shortVersion, bool launchAtLogin);

// The caption of the button shown while a permission is missing; it opens the help panel that
// tells the user how to grant it.
QString openPermissionsTitle();

// The Danger Zone's note on stored statistics that could not be read, nor kept aside.
QString damagedStatisticsNote(const SettingsPageState::DamagedStatistics& damaged);

} // namespace SettingsPageModel

} // namespace tavirel
