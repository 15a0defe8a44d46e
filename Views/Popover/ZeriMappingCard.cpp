/*
 * Builds the gesture-mapping section as a column of rows, each wrapped in a RevealContainer keyed
 * by its ZeriMappingElement. Every control writes straight to a TavirelModel setter when edited,
 * and refresh() reads the model back into every control and shows or hides rows as
 * ZeriMappingLayout::elements() says. Menus list the cases of an enum in allCases order, so a menu
 * index and a case convert through indexOf() and mappingCaseAt(). The constructor builds all rows
 * first, then evens out the action column across them, then refreshes once.
 */
#include "Views/Popover/ZeriMappingCard.h"

#include "Core/ModifierKey.h"
#include "Core/SensitivityLevel.h"
#include "Core/ThreeFingerActivation.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriAccessible.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/ChoiceMenu.h"
#include "Views/Popover/ObserveEveryChange.h"
#include "Views/Popover/PopoverDivider.h"
#include "Views/Popover/RevealContainer.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "Views/Popover/ShortcutTextField.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tavirel {

namespace {

// The position of value in allCases<E>(), or -1 when it is not among them.
template <typename E>
int indexOf(E value)
{
    const auto cases = allCases<E>();
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i] == value)
            return int(i);
    return -1;
}

// The index must lie within allCases<E>(); menus built from the same list only hand back such
// indices.
template <typename E>
E mappingCaseAt(int index)
{
    return allCases<E>()[size_t(index)];
}

// The accent dot of a row without a switch.
class AccentDot final : public QWidget {
public:
    explicit AccentDot(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZeriColor::accent().resolve(this));
        painter.drawEllipse(QRectF(rect()));
    }
};

// Stacks a horizontal divider above the row in a margin-free box, so the row is set off from the
// one before it.
QWidget* withDivider(QWidget* row, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PopoverDivider(Qt::Horizontal, box));
    column->addWidget(row);
    return box;
}

} // namespace

// The model is held by reference and must outlive the card; it is read in refresh() and written
// from every control's handler.
ZeriMappingCard::ZeriMappingCard(TavirelModel& model, std::function<void()> onEditShortcut, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , onEditShortcut_(std::move(onEditShortcut))
{
    using E = ZeriMappingElement;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = new ZeriText(QStringLiteral("Gesture Mapping"), zeriFont(ZeriTextStyle::headline), ZeriColor::secondary(), this);
    column->addWidget(title);
    column->addSpacing(16);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 20, 10);
    const QFont headerFont = zeriFont(ZeriTextStyle::caption2, QFont::DemiBold);
    headerRow->addWidget(new ZeriText(QStringLiteral("GESTURE"), headerFont, ZeriColor::secondary(), header));
    headerRow->addStretch(1);
    auto* actionHeader = new ZeriText(QStringLiteral("ACTION"), headerFont, ZeriColor::secondary(), header);
    actionHeader->setFixedWidth(actionColumnWidth);
    headerRow->addWidget(actionHeader);
    column->addWidget(header);
    column->addWidget(new PopoverDivider(Qt::Horizontal, this));

    // Rotate.
    targetMenu_ = makeTargetMenu([this](ControlTarget t) { model_.setControlTarget(t); });
    // The primary row has no switch, so makeGestureRow gives it an accent dot and trailing spacing
    // instead.
    QWidget* primary = makeGestureRow(QStringLiteral("Rotate"), nullptr, nullptr, targetMenu_);

    // Modifier + Rotate.
    modifierSwitch_ = new ZeriSwitch(ZeriControlSize::small);
    connect(modifierSwitch_, &ZeriSwitch::edited, this, [this](bool on) { model_.setModifierEnabled(on); });
    std::vector<ChoiceMenu::Item> keys;
    for (ModifierKey key : allCases<ModifierKey>())
        keys.push_back({ QString::fromStdString(displayLabel(key)), QString() });
    // Items follow allCases<ModifierKey>() order, which lets mappingCaseAt turn the chosen index
    // back into a key.
    modifierKeyMenu_ = new ChoiceMenu(QStringLiteral("Modifier key"), keys,
        [this](int i) { model_.setModifierKey(mappingCaseAt<ModifierKey>(i)); });
    // 92 wide, or what its longest key name needs.
    modifierKeyMenu_->setMinimumWidth(92);
    modifierKeyMenu_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    modifierTargetMenu_ = makeTargetMenu([this](ControlTarget t) { model_.setModifierTarget(t); });
    auto* modifierAction = new QWidget;
    auto* modifierActionRow = new QHBoxLayout(modifierAction);
    modifierActionRow->setContentsMargins(0, 0, 0, 0);
    modifierActionRow->setSpacing(6);
    modifierActionRow->addWidget(modifierKeyMenu_);
    modifierActionRow->addWidget(modifierTargetMenu_, 1);
    // The modifier row's label is handed back through modifierText_ so refresh() can grey it out
    // while the modifier is off.
    QWidget* modifier = makeGestureRow(QStringLiteral("Modifier + Rotate"), modifierSwitch_, nullptr, modifierAction, &modifierText_);

    // Three fingers.
    threeFingerSwitch_ = new ZeriSwitch(ZeriControlSize::small);
    connect(threeFingerSwitch_, &ZeriSwitch::edited, this, [this](bool on) { model_.setPlayPauseEnabled(on); });
    std::vector<ChoiceMenu::Item> activations;
    for (ThreeFingerActivation activation : allCases<ThreeFingerActivation>())
        activations.push_back({ ZeriMappingLayout::threeFingerGestureText(activation), QString() });
    activationMenu_ = new ChoiceMenu(QStringLiteral("Three-finger gesture"), activations,
        [this](int i) { model_.setThreeFingerActivation(mappingCaseAt<ThreeFingerActivation>(i)); });
    activationMenu_->setMinimumWidth(128);
    activationMenu_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    std::vector<ChoiceMenu::Item> clickActions;
    for (ThreeFingerAction action : allCases<ThreeFingerAction>())
        clickActions.push_back({ textFromUtf8(tavirel::title(action)), textFromUtf8(systemImageName(action)) });
    clickActionMenu_ = new ChoiceMenu(QStringLiteral("Click action"), clickActions,
        [this](int i) { model_.setThreeFingerAction(mappingCaseAt<ThreeFingerAction>(i)); });
    // The activation menu takes the place of the gesture label. The switch is therefore first
    // named with an empty string, and refresh() gives it the activation's text as its name.
    QWidget* click = makeGestureRow(QString(), threeFingerSwitch_, activationMenu_, clickActionMenu_);

    // The three-finger custom shortcut, with the reason a typed text was refused beneath it.
    auto* shortcutRow = new QWidget;
    auto* shortcutColumn = new QVBoxLayout(shortcutRow);
    shortcutColumn->setContentsMargins(12, 0, 12, 10);
    shortcutColumn->setSpacing(4);
    auto* shortcutLine = new QHBoxLayout;
    shortcutLine->setSpacing(8);
    const QString shortcutTitle = QStringLiteral("Keyboard shortcut");
    auto* shortcutText = new ZeriText(shortcutTitle, zeriFont(ZeriTextStyle::subheadline));
    shortcutLine->addWidget(shortcutText);
    shortcutLine->addStretch(1);
    shortcutField_ = new ShortcutTextField(QStringLiteral("ctrl+space"));
    shortcutField_->setFixedWidth(124);
    shortcutField_->setAccessibleName(shortcutTitle);
    shortcutText->setBuddy(shortcutField_);
    connect(shortcutField_, &ShortcutTextField::shortcutEdited, this, [this](const QString& t) { model_.setThreeFingerCustomShortcut(t); });
    shortcutLine->addWidget(shortcutField_);
    recorder_ = new ShortcutRecorderButton;
    recorder_->setSubject(shortcutTitle);
    // After a recording, the field is reset to what the model holds rather than to the recorded
    // text, so both agree on the stored value.
    connect(recorder_, &ShortcutRecorderButton::shortcutRecorded, this, [this](const QString& t) {
        model_.setThreeFingerCustomShortcut(t);
        shortcutField_->resetTo(model_.threeFingerCustomShortcut());
    });
    // A key the recorder refuses is reported through the field, whose reason label sits under the
    // shortcut line.
    connect(recorder_, &ShortcutRecorderButton::keyRefused, shortcutField_, &ShortcutTextField::showRefusal);
    shortcutLine->addWidget(recorder_);
    shortcutColumn->addLayout(shortcutLine);
    // The reason label is added to this row's column, beneath the field and aligned with its
    // trailing edge.
    shortcutField_->reasonLabel()->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    shortcutColumn->addWidget(shortcutField_->reasonLabel());

    // Sensitivity.
    auto* sensitivityRow = new QWidget;
    auto* sensitivityLine = new QHBoxLayout(sensitivityRow);
    sensitivityLine->setContentsMargins(10, 13, 10, 13);
    const QString sensitivityTitle = QStringLiteral("Sensitivity");
    auto* sensitivityText = new ZeriText(sensitivityTitle, zeriFont(ZeriTextStyle::subheadline, QFont::Medium));
    sensitivityLine->addWidget(sensitivityText);
    sensitivityLine->addStretch(1);
    std::vector<ZeriGlassSegmentedPicker::Segment> segments;
    for (SensitivityLevel level : allCases<SensitivityLevel>())
        segments.push_back({ QVariant::fromValue(int(level)), textFromUtf8(tavirel::title(level)), std::nullopt });
    sensitivity_ = new ZeriGlassSegmentedPicker(QVariant::fromValue(int(model_.sensitivity())), segments);
    sensitivity_->setFixedWidth(210);
    // The segments' group is named by the row's title, and labelled by the title shown beside it.
    sensitivity_->setAccessibleName(sensitivityTitle);
    sensitivityText->setBuddy(sensitivity_);
    connect(sensitivity_, &ZeriGlassSegmentedPicker::selectionWritten, this,
        [this](const QVariant& v) { model_.setSensitivity(static_cast<SensitivityLevel>(v.toInt())); });
    sensitivityLine->addWidget(sensitivity_);

    // This table fixes the vertical order of the rows. elements_ is keyed by the enum, so its
    // iteration order is the enum's order, not this one.
    const std::pair<E, QWidget*> rows[] = {
        { E::primary, primary },
        { E::primaryActions, makeActionBlock(primaryActions_, false) },
        { E::modifier, withDivider(modifier, this) },
        { E::modifierActions, makeActionBlock(modifierActions_, true) },
        { E::click, withDivider(click, this) },
        { E::clickShortcut, shortcutRow },
        { E::sensitivity, withDivider(sensitivityRow, this) },
    };
    // Every row, including those built without a parent, ends up owned by its container, which is
    // parented to the card.
    for (const auto& [element, row] : rows) {
        auto* container = new RevealContainer(row, this);
        elements_[element] = container;
        column->addWidget(container);
    }
    // The action column is 190 wide unless a menu's longest item needs more; every row and the
    // column header share one width so that the column stays straight.
    int actionWidth = actionColumnWidth;
    // actionCells_ is filled by makeGestureRow, so this loop only works after all three gesture
    // rows exist. If one cell's hint were 214, every cell and the header would become 214 wide.
    for (QWidget* cell : actionCells_)
        actionWidth = std::max(actionWidth, cell->sizeHint().width());
    for (QWidget* cell : actionCells_)
        cell->setFixedWidth(actionWidth);
    actionHeader->setFixedWidth(actionWidth);
    column->addStretch(1);

    observeEveryChange(model_, *this);
    // On this first call shownTarget_ is still empty, so every row takes its initial state without
    // animation.
    refresh();
}

// The menu maps an index back to a ControlTarget and passes it to write, which the caller binds to
// the model setter it wants.
ChoiceMenu* ZeriMappingCard::makeTargetMenu(std::function<void(ControlTarget)> write)
{
    std::vector<ChoiceMenu::Item> items;
    for (ControlTarget target : allCases<ControlTarget>())
        items.push_back({ textFromUtf8(tavirel::title(target)), textFromUtf8(systemImageName(target)) });
    auto* menu = new ChoiceMenu(QStringLiteral("Action"), items,
        [write = std::move(write)](int i) { write(mappingCaseAt<ControlTarget>(i)); });
    menu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return menu;
}

// Builds a fixed-height row with the gesture cell stretching on the left, the action cell, and
// then the switch or equal spacing on the right. gestureTextOut is set only when a text label is
// made, that is when activation is null.
QWidget* ZeriMappingCard::makeGestureRow(const QString& gesture, ZeriSwitch* enabled, ChoiceMenu* activation,
                                         QWidget* action, ZeriText** gestureTextOut)
{
    auto* row = new QWidget;
    row->setFixedHeight(rowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(2, 0, 2, 0);
    line->setSpacing(16);

    auto* gestureCell = new QHBoxLayout;
    gestureCell->setSpacing(10);
    if (!enabled)
        gestureCell->addWidget(new AccentDot(row), 0, Qt::AlignVCenter);
    if (activation) {
        gestureCell->addWidget(activation, 0, Qt::AlignVCenter);
    } else {
        auto* label = new ZeriText(gesture, zeriFont(ZeriTextStyle::body), ZeriColor::primary(), row);
        gestureCell->addWidget(label, 0, Qt::AlignVCenter);
        if (gestureTextOut)
            *gestureTextOut = label;
    }
    gestureCell->addStretch(1);
    line->addLayout(gestureCell, 1);

    // The action cell is reparented here and recorded for the constructor's width pass.
    action->setParent(row);
    actionCells_.push_back(action);
    line->addWidget(action, 0, Qt::AlignVCenter);

    if (enabled) {
        enabled->setParent(row);
        // The switch is named after the gesture text, which is empty for the three-finger row
        // until refresh() renames it.
        enabled->setAccessibleName(gesture);
        line->addWidget(enabled, 0, Qt::AlignVCenter);
    } else {
        // Rows without a switch keep this space at their trailing end, so their action cell stays
        // in the same column as rows that have one.
        line->addSpacing(38);
    }
    return row;
}

// The modifier flag picks which pair of model setters the two pickers write. block's pointers are
// filled in through makeActionRow's reference parameters.
QWidget* ZeriMappingCard::makeActionBlock(ActionBlock& block, bool modifier)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 0, 40, 10);
    column->setSpacing(6);
    column->addWidget(makeActionRow(QStringLiteral("Rotate left"), block.left, block.leftShortcut, [this, modifier](int i) {
        const ZeriAction action = mappingCaseAt<ZeriAction>(i);
        modifier ? model_.setModifierLeftAction(action) : model_.setLeftAction(action);
    }));
    column->addWidget(makeActionRow(QStringLiteral("Rotate right"), block.right, block.rightShortcut, [this, modifier](int i) {
        const ZeriAction action = mappingCaseAt<ZeriAction>(i);
        modifier ? model_.setModifierRightAction(action) : model_.setRightAction(action);
    }));
    return box;
}

// picker and button are out-parameters into an ActionBlock. The button carries no side or block to
// the callback; it only asks the host to open the editor.
QWidget* ZeriMappingCard::makeActionRow(const QString& title, ChoiceMenu*& picker, ZeriGlassButton*& button,
                                        std::function<void(int)> write)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* titleText = new ZeriText(title, zeriFont(ZeriTextStyle::subheadline), ZeriColor::primary(), row);
    line->addWidget(titleText);
    line->addStretch(1);
    std::vector<ChoiceMenu::Item> items;
    for (ZeriAction action : allCases<ZeriAction>())
        items.push_back({ textFromUtf8(tavirel::title(action)), textFromUtf8(systemImageName(action)) });
    picker = new ChoiceMenu(title, items, std::move(write), row);
    picker->setLabel(title, titleText);
    picker->setMinimumWidth(180);
    picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(picker);
    button = new ZeriGlassButton(QStringLiteral("Set…"), QString(), false, row);
    button->setControlSize(ZeriControlSize::small);
    // onEditShortcut_ defaults to an empty function, so the check keeps a card without a host
    // handler from calling it.
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (onEditShortcut_)
            onEditShortcut_();
    });
    line->addWidget(button);
    return row;
}

// Shows the model's action in each picker and shows the custom-shortcut button only when
// customShortcutButtonTitle yields a title; otherwise the button is hidden and its text cleared.
void ZeriMappingCard::refreshActionBlock(const ActionBlock& block, bool modifier)
{
    const ZeriAction left = modifier ? model_.modifierLeftAction() : model_.leftAction();
    const ZeriAction right = modifier ? model_.modifierRightAction() : model_.rightAction();
    const QString leftText = modifier ? model_.modifierLeftCustomShortcut() : model_.leftCustomShortcut();
    const QString rightText = modifier ? model_.modifierRightCustomShortcut() : model_.rightCustomShortcut();
    block.left->setIndex(indexOf(left));
    block.right->setIndex(indexOf(right));
    const auto leftTitle = ZeriMappingLayout::customShortcutButtonTitle(left, leftText);
    const auto rightTitle = ZeriMappingLayout::customShortcutButtonTitle(right, rightText);
    block.leftShortcut->setVisible(leftTitle.has_value());
    block.leftShortcut->setText(leftTitle.value_or(QString()));
    block.rightShortcut->setVisible(rightTitle.has_value());
    block.rightShortcut->setText(rightTitle.value_or(QString()));
}

// A row counts as shown while it is revealed or opening, as isRevealed() reports.
std::vector<ZeriMappingElement> ZeriMappingCard::shownElements() const
{
    std::vector<ZeriMappingElement> shown;
    for (const auto& [element, container] : elements_)
        if (container->isRevealed())
            shown.push_back(element);
    return shown; // the map keeps the elements' declaration order
}

void ZeriMappingCard::refresh()
{
    using E = ZeriMappingElement;
    const ControlTarget target = model_.controlTarget();
    const ControlTarget modifierTarget = model_.modifierTarget();
    // The rows wanted depend only on the two targets and the three-finger action; every other
    // setting only updates controls.
    const auto wanted = ZeriMappingLayout::elements(target, modifierTarget, model_.threeFingerAction());

    // Each of the two targets animates the rows it brings or takes; the shortcut row has no animation
    // of its own, and nothing animates when the card is first built.
    const bool firstBuild = !shownTarget_;
    // Example: if the target changes while the modifier target stays the same, only primaryActions
    // animates, and modifierActions and all other rows switch at once.
    const bool targetMoved = shownTarget_ && *shownTarget_ != target;
    const bool modifierTargetMoved = shownModifierTarget_ && *shownModifierTarget_ != modifierTarget;
    shownTarget_ = target;
    shownModifierTarget_ = modifierTarget;
    for (const auto& [element, container] : elements_) {
        const bool show = std::find(wanted.begin(), wanted.end(), element) != wanted.end();
        const bool animated = !firstBuild
            && ((element == E::primaryActions && targetMoved) || (element == E::modifierActions && modifierTargetMoved));
        container->setRevealed(show, animated ? std::optional(rowAnimation) : std::nullopt);
    }

    targetMenu_->setIndex(indexOf(target));
    modifierTargetMenu_->setIndex(indexOf(modifierTarget));
    modifierKeyMenu_->setIndex(indexOf(model_.modifierKey()));
    modifierSwitch_->setOn(model_.modifierEnabled());
    // The modifier row's label turns secondary while the modifier is off, even though its menus
    // stay in place.
    modifierText_->setColor(model_.modifierEnabled() ? ZeriColor::primary() : ZeriColor::secondary());
    threeFingerSwitch_->setOn(model_.playPauseEnabled());
    // The switch's name follows the chosen activation, because its row shows a menu in place of a
    // label.
    ZeriAccessible::setName(threeFingerSwitch_, ZeriMappingLayout::threeFingerGestureText(model_.threeFingerActivation()));
    activationMenu_->setIndex(indexOf(model_.threeFingerActivation()));
    clickActionMenu_->setIndex(indexOf(model_.threeFingerAction()));
    refreshActionBlock(primaryActions_, false);
    refreshActionBlock(modifierActions_, true);
    shortcutField_->showStored(model_.threeFingerCustomShortcut());
    recorder_->setCurrentShortcut(model_.threeFingerCustomShortcut());
    // The selection is the level cast to int, matching the values the segments were built with.
    sensitivity_->setSelection(QVariant::fromValue(int(model_.sensitivity())));
}

} // namespace tavirel
