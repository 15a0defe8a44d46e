#pragma once

#include "Views/Popover/SettingsPageModel.h"

#include <QWidget>

#include <functional>
#include <map>

class QComboBox;

namespace tavirel {

class AppearancePreferences;
class StatisticsDataActions;
class StatsResetAlert;
class TavirelModel;
class UpdaterService;
class ZeriCard;
class ZeriGlassSegmentedPicker;
class ZeriSwitchRow;

// The settings page's content: the Appearance, Overlay, General, Data and Danger Zone cards in one
// column. Every control writes straight into the object that owns the setting (the model, the glass
// preference, the update service), which stores it at once; the page keeps no state of its own and
// shows what the owners publish. The sub-page frame around it (title, Back, scrolling) is the
// popover root's.
class SettingsPageView final : public QWidget {
    Q_OBJECT

public:
    // `replayOnboarding` is the shell's command that closes the popover and restarts the tour.
    SettingsPageView(TavirelModel& model, AppearancePreferences& appearance, UpdaterService& updater,
        StatisticsDataActions& dataActions, std::function<void()> replayOnboarding, QWidget* parent = nullptr);
    ~SettingsPageView() override;

    // What the owners publish now, as the page's decisions read it.
    SettingsPageState state() const;
    // The short version shown in the general summary: the application's version, when it has one.
    static std::optional<QString> shortVersion();

    ZeriCard* card(SettingsCard card) const { return cards_.at(card); }
    // The widget of a row, shown or not.
    QWidget* rowWidget(SettingsRow row) const { return rows_.at(row); }
    // The rows of a card that show now, in order (read from the widgets).
    std::vector<SettingsRow> visibleRows(SettingsCard card) const;
    // The delete confirmation while it is up.
    StatsResetAlert* resetAlert() const { return alert_; }

public slots:
    // Brings every row's visibility, texts and control values to the owners' state.
    void refresh();

private:
    QWidget* buildCard(SettingsCard card);
    QWidget* makeRow(SettingsRow row);
    void addRow(SettingsRow row, QWidget* widget);
    void setRowText(const SettingsRowContent& content);
    void showResetAlert(bool confirming);

    TavirelModel& model_;
    AppearancePreferences& appearance_;
    UpdaterService& updater_;
    StatisticsDataActions& dataActions_;
    std::function<void()> replayOnboarding_;

    std::map<SettingsCard, ZeriCard*> cards_;
    std::map<SettingsRow, QWidget*> rows_;
    std::map<SettingsRow, SettingsCard> rowCards_;
    ZeriSwitchRow* liquidGlass_ = nullptr;
    ZeriSwitchRow* showOverlay_ = nullptr;
    ZeriSwitchRow* systemControlOverlays_ = nullptr;
    ZeriSwitchRow* launchAtLogin_ = nullptr;
    QComboBox* positionPicker_ = nullptr;
    ZeriGlassSegmentedPicker* channelPicker_ = nullptr;
    StatsResetAlert* alert_ = nullptr;
};

} // namespace tavirel
