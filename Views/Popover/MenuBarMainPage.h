#pragma once

#include "Core/ControlTarget.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavirel {

class PermissionFlowCoordinating;
class TavirelModel;
class ZeriCard;
class ZeriColor;
class ZeriGlassButton;
class ZeriMappingCard;
class ZeriSwitch;
class ZeriText;

// The popover's main page: the header with the master switch, the cards (the level card while a
// level is driven, the permissions card while a permission is missing, the gesture mapping) in a
// scroll area at most 570 high, and the footer row.
class MenuBarMainPage final : public QWidget {
    Q_OBJECT

public:
    struct State {
        bool showsNowCard = false;
        bool showsPermissionsCard = false;
        QString statusText; // "Active" or "Off"
        bool active = false;
        bool operator==(const State&) const = default;
    };
    static State state(bool isEnabled, ControlTarget target, bool permissionsSatisfied);

    static constexpr int cardsMaximumHeight = 570;
    // The permissions card's heading, and the one it takes when only a touchpad is missing.
    static constexpr const char* permissionsNeededTitle = "Permissions Needed";
    static constexpr const char* noTouchpadTitle = "No Touchpad Connected";
    static constexpr int footerHeight = 36;

    MenuBarMainPage(TavirelModel& model, PermissionFlowCoordinating& permissionFlow, std::function<QPointF()> pointer,
                    std::function<void()> onEditShortcut, QWidget* parent = nullptr);

    // The level card's rows and the footer's controls come from the popover's settings side.
    void setNowCardRows(QWidget* rows);
    void setFooter(QWidget* footer);

    QWidget* header() const { return header_; }
    QWidget* nowCard() const { return nowCard_; }
    ZeriCard* permissionsCard() const { return permissionsCard_; }
    // Shown while the model reports settings that cannot be saved; its OK button dismisses it.
    ZeriCard* storageCard() const { return storageCard_; }
    ZeriText* storageText() const { return storageText_; }
    ZeriGlassButton* storageDismissButton() const { return storageDismiss_; }
    // Shown while the model reports a settings file kept aside at start; its OK button dismisses it.
    ZeriCard* keptAsideCard() const { return keptAsideCard_; }
    ZeriText* keptAsideText() const { return keptAsideText_; }
    ZeriGlassButton* keptAsideDismissButton() const { return keptAsideDismiss_; }
    ZeriMappingCard* mappingCard() const { return mappingCard_; }
    QWidget* footerFrame() const { return footerFrame_; }
    ZeriSwitch* masterSwitch() const { return masterSwitch_; }
    ZeriText* statusLabel() const { return status_; }
    QWidget* statusDot() const { return dot_; }

public slots:
    void refresh();

private:
    QWidget* makeHeader();
    // A card of one wrapped text and an OK button that runs `dismiss`.
    ZeriCard* makeNoticeCard(const QString& title, const ZeriColor& accent, ZeriText*& text, ZeriGlassButton*& button,
                             std::function<void()> dismiss);
    static void showNotice(ZeriCard* card, ZeriText* text, const std::optional<QString>& notice);

    TavirelModel& model_;
    QWidget* header_ = nullptr;
    QWidget* dot_ = nullptr;
    ZeriText* status_ = nullptr;
    ZeriSwitch* masterSwitch_ = nullptr;
    QWidget* nowCard_;
    QVBoxLayout* nowCardLayout_;
    ZeriCard* permissionsCard_;
    ZeriCard* storageCard_;
    ZeriText* storageText_;
    ZeriGlassButton* storageDismiss_;
    ZeriCard* keptAsideCard_;
    ZeriText* keptAsideText_;
    ZeriGlassButton* keptAsideDismiss_;
    ZeriMappingCard* mappingCard_;
    QWidget* footerFrame_;
};

} // namespace tavirel
