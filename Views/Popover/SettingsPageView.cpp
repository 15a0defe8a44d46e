/*
 * Builds the settings page as a column of ZeriCards, one per SettingsPageModel::cards() entry, and
 * keeps it in step with TavirelModel, AppearancePreferences, UpdaterService, StatisticsDataActions
 * and the stats store. At construction buildCard creates every row a card can ever show through
 * makeRow, recording each widget in rows_ and its card in rowCards_; no row is created or
 * destroyed later. refresh takes a state() snapshot, asks SettingsPageModel::rows which rows
 * apply, hides the others, writes the texts and sets the controls' values. Controls write straight
 * to the object that owns each setting. The reset confirmation alert opens from the data actions'
 * confirming flag.
 */
#include "Views/Popover/SettingsPageView.h"

#include "Platform/Locale/TextFromUtf8.h"
#include "Services/AppearancePreferences.h"
#include "Services/UsageStatsStore.h"
#include "Services/UpdaterService.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSwitchRow.h"
#include "Views/Kit/ZeriSymbolMenu.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/PopoverDivider.h"
#include "Views/Popover/StatisticsDataActions.h"
#include "Views/Popover/StatsResetAlert.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QVBoxLayout>

namespace tavirel {

namespace {

// A caption in the secondary colour that wraps onto as many lines as it needs.
ZeriText* helpText()
{
    // Every help, status and note row uses this widget. setRowText recognises those rows by their
    // widget being a ZeriText.
    auto* label = new ZeriText({ }, zeriFont(ZeriTextStyle::caption), ZeriColor::secondary());
    label->setWrapping(true);
    return label;
}

// A row of widgets with a flexible space where `stretchAt` says.
QWidget* row(std::initializer_list<QWidget*> leading, std::initializer_list<QWidget*> trailing, int spacing = 8)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : leading)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    // Leading widgets sit before the stretch and trailing ones after it, so trailing widgets are
    // pinned to the right edge. With no trailing widgets, the stretch simply fills the rest.
    layout->addStretch(1);
    for (QWidget* item : trailing)
        layout->addWidget(item, 0, Qt::AlignVCenter);
    return widget;
}

ZeriText* subheadline(const QString& title, QFont::Weight weight = QFont::Normal)
{
    return new ZeriText(title, zeriFont(ZeriTextStyle::subheadline, weight));
}

ZeriGlassButton* smallButton(const QString& title, const QString& symbol = { })
{
    // Every button on the page uses the small control size.
    auto* button = new ZeriGlassButton(title, symbol);
    button->setControlSize(ZeriControlSize::small);
    return button;
}

// The object name under which a row's widget can be found.
QString rowName(SettingsRow row)
{
    // The name carries the enum's integer value; for example, liquidGlassSwitch becomes
    // "settingsRow0". Reordering SettingsRow therefore renames the rows.
    return QStringLiteral("settingsRow%1").arg(static_cast<int>(row));
}

} // namespace

SettingsPageView::SettingsPageView(TavirelModel& model, AppearancePreferences& appearance, UpdaterService& updater,
    StatisticsDataActions& dataActions, std::function<void()> replayOnboarding, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , appearance_(appearance)
    , updater_(updater)
    , dataActions_(dataActions)
    , replayOnboarding_(std::move(replayOnboarding))
{
    // The cards are stacked 12 px apart inside the glass container.
    auto* column = new QVBoxLayout(ZeriGlass::zeriGlassContainer(this, 12));
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (const SettingsCardLook& look : SettingsPageModel::cards()) {
        // buildCard fills rows_, rowCards_ and the control pointers that refresh dereferences, so
        // this loop has to finish before the first refresh.
        auto* card = new ZeriCard(look.title, look.systemImage, buildCard(look.card),
            look.redAccent ? ZeriColor::red() : ZeriColor::secondary());
        // cards_ lets visibleRows find a card's body.
        cards_[look.card] = card;
        column->addWidget(card);
    }
    // The stretch keeps the cards packed at the top.
    column->addStretch(1);

    // Whatever the owners publish is shown at once. The permission row follows a value derived from
    // many settings, so every published property of the model but the live levels refreshes the page.
    const QMetaMethod refreshSlot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
    const QMetaObject* modelMeta = model_.metaObject();
    // Starting at propertyOffset covers only the properties declared by the model's own class, not
    // those of its bases.
    for (int i = modelMeta->propertyOffset(); i < modelMeta->propertyCount(); ++i) {
        const QMetaProperty property = modelMeta->property(i);
        const QByteArray name = property.name();
        // Volume, brightness and mute change continually and are not shown here, so they are
        // excluded to keep the page from refreshing on every step.
        if (property.hasNotifySignal() && name != "volumePercent" && name != "brightnessPercent" && name != "isMuted")
            connect(&model_, property.notifySignal(), this, refreshSlot);
    }
    const auto refreshNow = [this] { refresh(); };
    // These cover sources outside the model's own properties: the glass preference, the update
    // channel, the data status line and the removal of damaged statistics.
    connect(&model_, &TavirelModel::launchAtLoginErrorChanged, this, refreshNow);
    connect(&appearance_, &AppearancePreferences::liquidGlassEnabledChanged, this, refreshNow);
    connect(&updater_, &UpdaterService::channelChanged, this, refreshNow);
    connect(&dataActions_, &StatisticsDataActions::dataStatusChanged, this, refreshNow);
    connect(&model_.statsStore(), &UsageStatsStore::damageLeftInPlaceRemoved, this, refreshNow);
    // The confirming flag opens the alert; it does not refresh the page.
    connect(&dataActions_, &StatisticsDataActions::confirmingStatsResetChanged, this, &SettingsPageView::showResetAlert);
    // The first refresh hides rows that do not apply and sets the controls before the page is
    // first shown.
    refresh();
}

SettingsPageView::~SettingsPageView() = default;

std::optional<QString> SettingsPageView::shortVersion()
{
    // An empty application version becomes nullopt, which generalSummary shows as an em dash.
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

SettingsPageState SettingsPageView::state() const
{
    // All values are gathered into one snapshot so that SettingsPageModel::rows decides every card
    // from the same moment.
    SettingsPageState state;
    state.liquidGlassEnabled = appearance_.liquidGlassEnabled();
    state.showOverlay = model_.showOverlay();
    state.showSystemControlOverlays = model_.showSystemControlOverlays();
    state.overlayPosition = model_.overlayPosition();
    state.hudAppearance = model_.hudAppearance();
    state.launchAtLogin = model_.launchAtLogin();
    state.launchAtLoginError = model_.launchAtLoginError();
    state.permissionsSatisfied = model_.permissionsSatisfied();
    state.channel = updater_.channel();
    state.updatesSetUp = updater_.updatesSetUp();
    state.gestureBackendDescription = model_.gestureBackendDescription();
    state.lastInputSource = model_.lastInputSource();
    state.dataStatus = dataActions_.dataStatus();
    // The damaged-statistics entry is filled only while the store reports damage left in place.
    if (const auto& damaged = model_.statsStore().damageLeftInPlace())
        state.damagedStatistics = SettingsPageState::DamagedStatistics { damaged->file, damaged->notKept };
    return state;
}

QWidget* SettingsPageView::buildCard(SettingsCard card)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The appearance card's rows sit 8 px apart and the other cards' rows 10 px apart.
    column->setSpacing(card == SettingsCard::appearance ? 8 : 10);

    // Every row the card can show, in the card's order; refresh() shows the ones that apply.
    using R = SettingsRow;
    // Each list must contain every row SettingsPageModel::rows can return for that card:
    // setRowText uses rows_.at, which throws std::out_of_range for a row that was never built.
    std::vector<R> rows;
    switch (card) {
    case SettingsCard::appearance:
        rows = { R::liquidGlassSwitch, R::appearanceHelp };
        break;
    case SettingsCard::overlay:
        rows = { R::showOverlaySwitch, R::systemControlOverlaysSwitch, R::overlayHelp, R::screenPositionDivider,
            R::screenPositionPicker };
        break;
    case SettingsCard::general:
        rows = { R::launchAtLoginSwitch, R::launchAtLoginError, R::permissionsDivider, R::permissionsGranted,
            R::permissionsNeeded, R::replayDivider, R::replayOnboardingButton, R::channelDivider,
            R::updateChannelPicker, R::channelHelp, R::checkDivider, R::checkForUpdatesButton,
            R::diagnosticsDivider, R::inputBackendLine, R::lastInputLine };
        break;
    case SettingsCard::data:
        rows = { R::dataHelp, R::dataButtons, R::dataStatus };
        break;
    case SettingsCard::dangerZone:
        rows = { R::dangerHelp, R::damagedStatisticsNote, R::deleteButton };
        break;
    }
    // The rows are added in list order, and visibleRows later reads the card's children back in
    // that same order.
    for (R id : rows) {
        QWidget* widget = makeRow(id);
        widget->setObjectName(rowName(id));
        rows_[id] = widget;
        rowCards_[id] = card;
        column->addWidget(widget);
    }
    return body;
}

QWidget* SettingsPageView::makeRow(SettingsRow id)
{
    using R = SettingsRow;
    // The switch cases store their widgets in members because refresh sets their values directly.
    // Other rows are reached only through rows_.
    switch (id) {
    case R::liquidGlassSwitch:
        liquidGlass_ = new ZeriSwitchRow(QStringLiteral("Liquid Glass"));
        // The switch writes the preference. The state it shows is set again from the preference on
        // the next refresh.
        connect(liquidGlass_, &ZeriSwitchRow::edited, this, [this](bool on) { appearance_.setLiquidGlassEnabled(on); });
        return liquidGlass_;
    case R::showOverlaySwitch:
        showOverlay_ = new ZeriSwitchRow(QStringLiteral("Show floating overlay"));
        connect(showOverlay_, &ZeriSwitchRow::edited, this, [this](bool on) { model_.setShowOverlay(on); });
        return showOverlay_;
    case R::systemControlOverlaysSwitch:
        systemControlOverlays_ = new ZeriSwitchRow(QStringLiteral("Show Tavirel for Volume & Brightness"));
        connect(systemControlOverlays_, &ZeriSwitchRow::edited, this,
            [this](bool on) { model_.setShowSystemControlOverlays(on); });
        return systemControlOverlays_;
    case R::launchAtLoginSwitch:
        launchAtLogin_ = new ZeriSwitchRow(QStringLiteral("Launch at login"));
        connect(launchAtLogin_, &ZeriSwitchRow::edited, this, [this](bool on) { model_.setLaunchAtLogin(on); });
        return launchAtLogin_;
    case R::launchAtLoginError: {
        // It names the place that refused and the command that mends it: selected with the mouse or
        // the keyboard (a click gives it the focus; it is no Tab stop), so that a path need not be typed.
        ZeriText* text = helpText();
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        return text;
    }
    case R::appearanceHelp:
    case R::overlayHelp:
    case R::channelHelp:
    case R::dataHelp:
    case R::dataStatus:
    case R::dangerHelp:
    case R::damagedStatisticsNote:
        // These start empty; setRowText writes their text on every refresh.
        return helpText();
    case R::screenPositionDivider:
    case R::permissionsDivider:
    case R::replayDivider:
    case R::channelDivider:
    case R::checkDivider:
    case R::diagnosticsDivider:
        // Dividers carry no text. setRowText finds nothing to write on them and leaves them as
        // they are.
        return new PopoverDivider(Qt::Horizontal);
    case R::screenPositionPicker: {
        auto* picker = new ZeriSymbolMenu;
        // Items are added in allCases order, and activated reports a position that is mapped back
        // through allCases. refresh selects by static_cast of the enum, so this only works while
        // each OverlayPosition's integer value equals its position in allCases.
        positionPicker_ = picker;
        positionPicker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (OverlayPosition position : allCases<OverlayPosition>()) {
            picker->addSymbolItem(textFromUtf8(title(position)), textFromUtf8(systemImageName(position)), static_cast<int>(position));
        }
        connect(positionPicker_, &QComboBox::activated, this, [this](int index) {
            model_.setOverlayPosition(allCases<OverlayPosition>()[size_t(index)]);
        });
        const QString positionTitle = QStringLiteral("Screen position");
        ZeriText* label = subheadline(positionTitle, QFont::Medium);
        QWidget* line = row({ label }, { positionPicker_ });
        picker->setLabel(positionTitle, label);
        return line;
    }
    // The label and the accessible name are fixed here. This row's model text and detail are never
    // written, because setRowText only handles ZeriText rows and the diagnostic lines.
    case R::permissionsGranted: {
        auto* check = new ZeriLabel(QStringLiteral("checkmark.circle.fill"), { }, zeriSystemFont(11));
        check->setColor(ZeriColor::green());
        check->setAccessibleName(QStringLiteral("Granted"));
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(subheadline(QStringLiteral("Permissions")), 0, Qt::AlignVCenter);
        layout->addWidget(check, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        return line;
    }
    case R::permissionsNeeded: {
        // The caption comes from the same function the model uses for this row's detail.
        auto* open = smallButton(SettingsPageModel::openPermissionsTitle());
        connect(open, &QAbstractButton::clicked, this, [this] { model_.openPrivacySettings(); });
        return row({ subheadline(QStringLiteral("Permissions")) }, { open });
    }
    case R::replayOnboardingButton: {
        auto* replay = smallButton(QStringLiteral("Replay Onboarding"), QStringLiteral("sparkles"));
        connect(replay, &QAbstractButton::clicked, this, [this] {
            if (replayOnboarding_)
                replayOnboarding_();
        });
        return row({ replay }, { });
    }
    case R::updateChannelPicker: {
        std::vector<ZeriGlassSegmentedPicker::Segment> segments;
        for (UpdateChannel channel : allCases<UpdateChannel>())
            segments.push_back({ static_cast<int>(channel), textFromUtf8(title(channel)), std::nullopt });
        // Segment values are the enum's integers. The initial selection comes from the updater,
        // and selectionWritten casts the chosen value back to UpdateChannel.
        channelPicker_ = new ZeriGlassSegmentedPicker(static_cast<int>(updater_.channel()), std::move(segments));
        const QString channelTitle = QStringLiteral("Update channel");
        channelPicker_->setAccessibleName(channelTitle);
        // The platform's segmented look, not the glass capsule, whatever the popover's glass flag.
        ZeriGlass::setEnabled(channelPicker_, false);
        connect(channelPicker_, &ZeriGlassSegmentedPicker::selectionWritten, this, [this](const QVariant& value) {
            updater_.setChannel(static_cast<UpdateChannel>(value.toInt()));
        });
        ZeriText* label = subheadline(channelTitle);
        label->setBuddy(channelPicker_);
        return row({ label }, { channelPicker_ });
    }
    case R::checkForUpdatesButton: {
        auto* check = smallButton(QStringLiteral("Check for Updates\u2026"), QStringLiteral("arrow.triangle.2.circlepath"));
        connect(check, &QAbstractButton::clicked, this, [this] { updater_.checkForUpdates(); });
        return row({ check }, { });
    }
    case R::inputBackendLine:
    case R::lastInputLine: {
        // setRowText finds these two texts by the object names "label" and "value". Both stay
        // empty until the first refresh.
        auto* label = new ZeriText({ }, zeriFont(ZeriTextStyle::caption));
        label->setObjectName(QStringLiteral("label"));
        auto* value = new ZeriText({ }, zeriFont(ZeriTextStyle::caption), ZeriColor::secondary());
        value->setObjectName(QStringLiteral("value"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return row({ label }, { value });
    }
    case R::dataButtons: {
        auto* exportButton = smallButton(QStringLiteral("Export Statistics\u2026"), QStringLiteral("square.and.arrow.up"));
        // The export button passes itself to exportStatistics.
        connect(exportButton, &QAbstractButton::clicked, this, [this, exportButton] { dataActions_.exportStatistics(exportButton); });
        auto* share = smallButton(QStringLiteral("Copy Share Image"), QStringLiteral("photo.on.rectangle"));
        connect(share, &QAbstractButton::clicked, this, [this] { dataActions_.copyStatsImage(); });
        return row({ exportButton, share }, { });
    }
    case R::deleteButton: {
        auto* remove = smallButton(QStringLiteral("Delete All Statistics\u2026"), QStringLiteral("trash"));
        remove->setDestructive(true);
        // The confirmation does not start here: requestStatsReset's confirming flag comes back
        // through showResetAlert.
        connect(remove, &QAbstractButton::clicked, this, [this] { dataActions_.requestStatsReset(); });
        return row({ remove }, { });
    }
    }
    // Every SettingsRow enumerator returns above, so this is reached only for a value outside the
    // enum.
    return new QWidget;
}

void SettingsPageView::setRowText(const SettingsRowContent& content)
{
    // rows_.at throws for a row that buildCard never created.
    QWidget* widget = rows_.at(content.row);
    // Single-text rows take the text. Among composite rows, only the two diagnostic lines are
    // written; switches, pickers and button rows keep the captions given in makeRow.
    if (auto* label = qobject_cast<ZeriText*>(widget)) {
        label->setText(content.text);
        return;
    }
    if (content.row == SettingsRow::inputBackendLine || content.row == SettingsRow::lastInputLine) {
        widget->findChild<ZeriText*>(QStringLiteral("label"))->setText(content.text);
        widget->findChild<ZeriText*>(QStringLiteral("value"))->setText(content.detail);
    }
}

void SettingsPageView::refresh()
{
    const SettingsPageState now = state();
    for (const SettingsCardLook& look : SettingsPageModel::cards()) {
        const std::vector<SettingsRowContent> shown = SettingsPageModel::rows(look.card, now);
        // rows_ holds every card's rows, so each pass filters by rowCards_. A row is shown only if
        // it appears in this card's list.
        for (const auto& [id, widget] : rows_) {
            if (rowCards_.at(id) != look.card)
                continue;
            const bool visible = std::any_of(shown.begin(), shown.end(), [id](const auto& c) { return c.row == id; });
            widget->setVisible(visible);
        }
        // Texts are written only for the rows that are shown; hidden rows keep their last text.
        for (const SettingsRowContent& content : shown)
            setRowText(content);
    }
    // These pointers are set by makeRow, which buildCard always calls for them, so none of them is
    // null here.
    liquidGlass_->setOn(now.liquidGlassEnabled);
    showOverlay_->setOn(now.showOverlay);
    systemControlOverlays_->setOn(now.showSystemControlOverlays);
    launchAtLogin_->setOn(now.launchAtLogin);
    // The combo index is the enum value, which matches the item order built in makeRow.
    positionPicker_->setCurrentIndex(static_cast<int>(now.overlayPosition));
    channelPicker_->setSelection(static_cast<int>(now.channel));
}

std::vector<SettingsRow> SettingsPageView::visibleRows(SettingsCard card) const
{
    std::vector<SettingsRow> shown;
    QWidget* body = cards_.at(card)->content();
    // findChildren with QWidget skips the body's layout. The children come back in the order they
    // were added, which is the card's row order.
    for (QWidget* child : body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // isHidden makes the answer independent of whether the page itself is on screen.
        if (child->isHidden())
            continue;
        for (const auto& [id, widget] : rows_)
            if (widget == child)
                shown.push_back(id);
    }
    return shown;
}

void SettingsPageView::showResetAlert(bool confirming)
{
    // A false flag is ignored, and so is a request made while an alert is already open.
    if (!confirming || alert_)
        return;
    alert_ = new StatsResetAlert(window());
    // The alert deletes itself when it closes.
    alert_->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert_, &StatsResetAlert::answered, this, [this](StatsResetAnswer answer) {
        // alert_ is cleared before the answer is passed on, so that if answering raises the
        // confirming flag again, showResetAlert can open a new alert.
        alert_ = nullptr;
        dataActions_.answerStatsReset(answer, window());
    });
    alert_->open();
}

} // namespace tavirel
