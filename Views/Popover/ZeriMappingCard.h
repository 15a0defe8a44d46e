#pragma once

#include "Core/ControlTarget.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Popover/ZeriMappingLayout.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tavirel {

class ChoiceMenu;
class RevealContainer;
class ShortcutRecorderButton;
class ShortcutTextField;
class TavirelModel;
class ZeriGlassButton;
class ZeriGlassSegmentedPicker;
class ZeriSwitch;
class ZeriText;

// The main page's "Gesture Mapping" section: one row per gesture with the action it performs, each
// control bound straight to a setting of the model, and the sensitivity. Which rows show follows
// ZeriMappingLayout; a rotation set to a custom shortcut offers "Set…" or "Edit…", which asks the host
// to open the shortcut editor. The card draws no background of its own.
class ZeriMappingCard final : public QWidget {
    Q_OBJECT

public:
    explicit ZeriMappingCard(TavirelModel& model, std::function<void()> onEditShortcut = { }, QWidget* parent = nullptr);

    // Rows shown now (or opening), in order.
    std::vector<ZeriMappingElement> shownElements() const;
    RevealContainer* element(ZeriMappingElement element) const { return elements_.at(element); }

    // The controls, for tests.
    struct ActionBlock {
        ChoiceMenu* left = nullptr;
        ChoiceMenu* right = nullptr;
        ZeriGlassButton* leftShortcut = nullptr;
        ZeriGlassButton* rightShortcut = nullptr;
    };
    ChoiceMenu* targetMenu() const { return targetMenu_; }
    ChoiceMenu* modifierTargetMenu() const { return modifierTargetMenu_; }
    ChoiceMenu* modifierKeyMenu() const { return modifierKeyMenu_; }
    ChoiceMenu* activationMenu() const { return activationMenu_; }
    ChoiceMenu* clickActionMenu() const { return clickActionMenu_; }
    const ActionBlock& primaryActions() const { return primaryActions_; }
    const ActionBlock& modifierActions() const { return modifierActions_; }
    ZeriSwitch* modifierSwitch() const { return modifierSwitch_; }
    ZeriSwitch* threeFingerSwitch() const { return threeFingerSwitch_; }
    ZeriText* modifierGestureText() const { return modifierText_; }
    ShortcutTextField* shortcutField() const { return shortcutField_; }
    ShortcutRecorderButton* shortcutRecorder() const { return recorder_; }
    ZeriGlassSegmentedPicker* sensitivityPicker() const { return sensitivity_; }

    static constexpr int actionColumnWidth = 190;
    static constexpr int rowHeight = 52;
    static inline const ZeriTransition rowAnimation = ZeriTransition::easeInOut(0.2);

public slots:
    void refresh();

private:
    QWidget* makeGestureRow(const QString& gesture, ZeriSwitch* enabled, ChoiceMenu* activation, QWidget* action,
                            ZeriText** gestureTextOut = nullptr);
    QWidget* makeActionBlock(ActionBlock& block, bool modifier);
    QWidget* makeActionRow(const QString& title, ChoiceMenu*& picker, ZeriGlassButton*& button,
                           std::function<void(int)> write);
    ChoiceMenu* makeTargetMenu(std::function<void(ControlTarget)> write);
    void refreshActionBlock(const ActionBlock& block, bool modifier);

    TavirelModel& model_;
    std::function<void()> onEditShortcut_;
    std::map<ZeriMappingElement, RevealContainer*> elements_;
    std::optional<ControlTarget> shownTarget_;
    std::optional<ControlTarget> shownModifierTarget_;
    ChoiceMenu* targetMenu_ = nullptr;
    ChoiceMenu* modifierTargetMenu_ = nullptr;
    ChoiceMenu* modifierKeyMenu_ = nullptr;
    ChoiceMenu* activationMenu_ = nullptr;
    ChoiceMenu* clickActionMenu_ = nullptr;
    ActionBlock primaryActions_;
    ActionBlock modifierActions_;
    ZeriSwitch* modifierSwitch_ = nullptr;
    ZeriSwitch* threeFingerSwitch_ = nullptr;
    ZeriText* modifierText_ = nullptr;
    ShortcutTextField* shortcutField_ = nullptr;
    ShortcutRecorderButton* recorder_ = nullptr;
    ZeriGlassSegmentedPicker* sensitivity_ = nullptr;
    std::vector<QWidget*> actionCells_;
};

} // namespace tavirel
