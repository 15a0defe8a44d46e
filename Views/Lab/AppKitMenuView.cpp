/*
 * Builds a fixed-size mock-up panel out of mock controls, fills them from the model once at
 * construction, and routes each control's action signal to a handler that writes into the model.
 * build places every piece at absolute coordinates through small helpers. glassView supplies a
 * rounded card with an inner content view, and many pieces are parented to that content view.
 * Pop-up lists are filled from allCases<E>() in order, so menuCaseAt maps a list index back to a
 * case, and positionOf or the case's title maps a model value to an item. The footer buttons
 * forward to the injected commands, and an unset command is skipped.
 */
#include "Views/Lab/AppKitMenuView.h"

#include "Core/ControlTarget.h"
#include "Core/ModifierKey.h"
#include "Core/SensitivityLevel.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Lab/FlippedContentView.h"
#include "Views/Lab/HitlessImageView.h"
#include "Views/Lab/HitlessTextField.h"
#include "Views/Lab/MockupButton.h"
#include "Views/Lab/MockupColors.h"
#include "Views/Lab/MockupPopUpButton.h"
#include "Views/Lab/MockupSegmentedControl.h"
#include "Views/Lab/MockupSlider.h"
#include "Views/Lab/MockupSwitch.h"
#include "Views/Lab/StaticTextView.h"

#include <QPainter>

#include <cmath>

namespace tavirel {

namespace {

// Each case's title, in allCases<E>() order. menuCaseAt and positionOf assume the lists keep
// exactly this order, so an item's index is its case's position.
template <typename E>
QStringList titles()
{
    QStringList out;
    for (E value : allCases<E>())
        out << textFromUtf8(title(value));
    return out;
}

// The case at a chosen position of a list that shows allCases<E>() in order; nothing off the list.
template <typename E>
std::optional<E> menuCaseAt(int index)
{
    // A negative index, or one at or past the number of cases, gives nullopt, and the handlers
    // then leave the model unchanged.
    constexpr auto cases = allCases<E>();
    if (index < 0 || index >= int(cases.size()))
        return std::nullopt;
    return cases[size_t(index)];
}

template <typename E>
int positionOf(E value)
{
    // A linear search that gives -1 when the value is not among the cases; callers pass that -1 on
    // unchanged.
    constexpr auto cases = allCases<E>();
    for (size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == value)
            return int(i);
    }
    return -1;
}

// Prepended to each activation title both when the list is built and when syncFromModel selects an
// item by its text, so the two strings must match.
const QString activationPrefix = QStringLiteral("3-finger ");

// A filled box with no border and no rounding, used for both the horizontal and the vertical
// hairlines.
void addSeparatorBox(const QRect& frame, QWidget* parent)
{
    (new FlippedContentView(frame, parent))->setLayerLook({ MockupColors::separator(), QColor(), 0, 0 });
}

// An unset command does nothing.
void call(const std::function<void()>& command)
{
    if (command)
        command();
}

} // namespace

AppKitMenuView::AppKitMenuView(TavirelModel& model, AppKitMenuCommands commands, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , commands_(std::move(commands))
    , enabledSwitch_(new MockupSwitch(this))
    , volumeSlider_(new MockupSlider(this))
    , overlaySwitch_(new MockupSwitch(this))
    , secondarySwitch_(new MockupSwitch(this))
    , clickSwitch_(new MockupSwitch(this))
    , primaryTarget_(new MockupPopUpButton(this))
    , modifierKey_(new MockupPopUpButton(this))
    , secondaryTarget_(new MockupPopUpButton(this))
    , activation_(new MockupPopUpButton(this))
    , clickAction_(new MockupPopUpButton(this))
    , sensitivity_(new MockupSegmentedControl({ QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High") }, this))
{
    // The size matches panelPath's extent (0 to 460 wide, 0 to 716 tall) and the controller's
    // preferredContentSize. It is fixed because every frame in build is an absolute position
    // inside it.
    setGeometry(0, 0, 460, 716);
    setFixedSize(460, 716);
    // Only the panel's own drawing and its subviews show: the corners and the band above the notch
    // stay transparent.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    // build must come first, since syncFromModel selects pop-up items by title and those items are
    // only filled in by build.
    build();
    syncFromModel();
}

QPainterPath AppKitMenuView::panelPath()
{
    // Traced: the top edge runs at y 10 from x 16, rises to the notch tip at (230, 0) and drops
    // back at x 240. Each corner is a cubic spanning 16 px, for example from (444, 10) to (460,
    // 26).
    QPainterPath path;
    path.moveTo(16, 10);
    path.lineTo(220, 10);
    path.lineTo(230, 0);
    path.lineTo(240, 10);
    path.lineTo(444, 10);
    path.cubicTo(453, 10, 460, 17, 460, 26);
    path.lineTo(460, 700);
    path.cubicTo(460, 709, 453, 716, 444, 716);
    path.lineTo(16, 716);
    path.cubicTo(7, 716, 0, 709, 0, 700);
    path.lineTo(0, 26);
    path.cubicTo(0, 17, 7, 10, 16, 10);
    path.closeSubpath();
    return path;
}

void AppKitMenuView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = panelPath();
    // The panel is filled first and then stroked with a 1-px pen centred on the same outline, so
    // half of that line lies outside the fill.
    painter.fillPath(path, MockupColors::white(0.075, 0.985));
    painter.strokePath(path, QPen(MockupColors::white(0.28, 0.9), 1));
}

void AppKitMenuView::build()
{
    const QColor label = MockupColors::label();

    // The header row is built here. Its green dot and "Active" text are fixed and do not follow
    // the enable switch.
    addIcon(QStringLiteral("dial.medium"), QRect(19, 20, 45, 45), MockupColors::controlAccent(), true);
    addLabel(QStringLiteral("Tavirel"), QRect(79, 29, 170, 28), 18, QFont::DemiBold, MockupColors::white());
    addDot(QRect(313, 37, 8, 8), MockupColors::systemGreen());
    addLabel(QStringLiteral("Active"), QRect(330, 30, 54, 24), 14, QFont::Medium, MockupColors::systemGreen());
    configureSwitch(*enabledSwitch_, QRect(384, 27, 56, 30), &AppKitMenuView::toggleEnabled);
    addSeparator(80);

    addLabel(QStringLiteral("Volume"), QRect(26, 103, 100, 24), 14, QFont::DemiBold, label);
    // Fixed text that follows neither the slider nor the model.
    addLabel(QStringLiteral("49%"), QRect(380, 101, 60, 28), 20, QFont::DemiBold, label, Qt::AlignRight);
    volumeSlider_->setGeometry(26, 128, 412, 27);
    volumeSlider_->setRange(0, 100);
    // raise lifts the slider above the siblings made before it, such as the labels added above.
    volumeSlider_->raise();
    connect(volumeSlider_, &MockupSlider::action, this, &AppKitMenuView::changeVolume);
    addButton(QStringLiteral("Mute"), QStringLiteral("speaker.slash.fill"), QRect(24, 166, 76, 27), &AppKitMenuView::toggleMute);
    addLabel(QStringLiteral("Overlay"), QRect(318, 168, 70, 24), 14, QFont::Medium, label, Qt::AlignRight);
    configureSwitch(*overlaySwitch_, QRect(391, 164, 49, 30), &AppKitMenuView::toggleOverlay);
    addSeparator(214);

    // Each mapping row has a coloured dot and name at x 22, a source cell at x 133, an arrow at x
    // 270 and a target pop-up at x 296.
    addLabel(QStringLiteral("Gesture Mapping"), QRect(22, 236, 180, 25), 15, QFont::DemiBold, MockupColors::secondaryLabel());
    addMappingLabel(QStringLiteral("Primary"), 279, MockupColors::controlAccent());
    addGlassLabel(QStringLiteral("Rotate"), QStringLiteral("arrow.clockwise"), QRect(133, 265, 128, 44));
    addArrow(279);
    configureTargetPopup(*primaryTarget_, QRect(296, 265, 144, 44), &AppKitMenuView::changePrimaryTarget);
    addSeparator(319);

    addMappingLabel(QStringLiteral("Secondary"), 344, MockupColors::systemIndigo());
    configureSwitch(*secondarySwitch_, QRect(41, 365, 37, 24), &AppKitMenuView::toggleSecondary);
    addModifierCell();
    addArrow(365);
    configureTargetPopup(*secondaryTarget_, QRect(296, 333, 144, 70), &AppKitMenuView::changeSecondaryTarget);
    addSeparator(413);

    addMappingLabel(QStringLiteral("Click"), 429, MockupColors::secondaryLabel());
    configureSwitch(*clickSwitch_, QRect(41, 454, 37, 24), &AppKitMenuView::toggleClick);
    addActivationCard();
    addArrow(447);
    configurePopup(*clickAction_, titles<ThreeFingerAction>(), QRect(296, 427, 144, 52), &AppKitMenuView::changeClickAction);
    // Symbols are set by each case's position, the same order titles<ThreeFingerAction>() used, so
    // each image lands beside its own title.
    for (ThreeFingerAction action : allCases<ThreeFingerAction>())
        clickAction_->setItemSymbol(positionOf(action), textFromUtf8(systemImageName(action)));
    addSeparator(493);

    addLabel(QStringLiteral("Sensitivity"), QRect(20, 516, 100, 24), 14, QFont::Medium, label);
    sensitivity_->setGeometry(206, 508, 234, 31);
    sensitivity_->raise();
    connect(sensitivity_, &MockupSegmentedControl::action, this, &AppKitMenuView::changeSensitivity);
    addSeparator(553);

    addSettingsCard();
    addSeparator(658);
    addFooter();
}

void AppKitMenuView::syncFromModel()
{
    // Pop-ups are chosen by their title text and the sensitivity by its case position. If a title
    // were missing from a list, that pop-up would keep whatever it showed before.
    enabledSwitch_->setState(model_.isEnabled());
    volumeSlider_->setValue(model_.volumePercent());
    overlaySwitch_->setState(model_.showOverlay());
    secondarySwitch_->setState(model_.modifierEnabled());
    clickSwitch_->setState(model_.playPauseEnabled());
    primaryTarget_->selectItem(textFromUtf8(title(model_.controlTarget())));
    modifierKey_->selectItem(textFromUtf8(title(model_.modifierKey())));
    secondaryTarget_->selectItem(textFromUtf8(title(model_.modifierTarget())));
    activation_->selectItem(activationPrefix + textFromUtf8(title(model_.threeFingerActivation())));
    clickAction_->selectItem(textFromUtf8(title(model_.threeFingerAction())));
    sensitivity_->setSelectedSegment(positionOf(model_.sensitivity()));
    // Each drawn control is repainted after its state is set directly.
    for (QWidget* control : std::initializer_list<QWidget*> { enabledSwitch_, overlaySwitch_, secondarySwitch_,
             clickSwitch_, volumeSlider_, sensitivity_ })
        control->update();
}

// Each step triggers an action and then reads the model straight back. The test stops with false
// at the first mismatch and leaves the earlier steps applied.
bool AppKitMenuView::runSmokeTest()
{
    enabledSwitch_->performClick();
    if (model_.isEnabled())
        return false;

    volumeSlider_->setValue(63);
    volumeSlider_->sendAction();
    if (model_.volumePercent() != 63)
        return false;

    // Index 0 stands for allCases<ControlTarget>().front(), because the list was built from
    // titles<ControlTarget>().
    secondaryTarget_->setCurrentIndex(0);
    secondaryTarget_->sendAction();
    if (model_.modifierTarget() != allCases<ControlTarget>().front())
        return false;

    // Segment 2, the third of Low, Medium and High, maps through menuCaseAt to the third
    // SensitivityLevel case, which the check expects to be high.
    sensitivity_->setSelectedSegment(2);
    sensitivity_->sendAction();
    return model_.sensitivity() == SensitivityLevel::high;
}

// Actions.

void AppKitMenuView::toggleEnabled()
{
    // The switch has already flipped by the time its action arrives, so its new state is written
    // and the switch is repainted.
    model_.setIsEnabled(enabledSwitch_->state());
    enabledSwitch_->update();
}

void AppKitMenuView::changeVolume()
{
    // Halves away from zero: 49.5 becomes 50.
    model_.setVolumePercent(int(std::round(volumeSlider_->value())));
    volumeSlider_->update();
}

void AppKitMenuView::toggleMute()
{
    // There is no control state to read: the model flips mute itself, and nothing in this view
    // shows the result.
    model_.toggleMute();
}

void AppKitMenuView::toggleOverlay()
{
    model_.setShowOverlay(overlaySwitch_->state());
    overlaySwitch_->update();
}

void AppKitMenuView::toggleSecondary()
{
    model_.setModifierEnabled(secondarySwitch_->state());
    secondarySwitch_->update();
}

void AppKitMenuView::toggleClick()
{
    model_.setPlayPauseEnabled(clickSwitch_->state());
    clickSwitch_->update();
}

void AppKitMenuView::changePrimaryTarget()
{
    // menuCaseAt discards an out-of-range index, so the model only ever receives a real case.
    if (const auto target = menuCaseAt<ControlTarget>(primaryTarget_->currentIndex()))
        model_.setControlTarget(*target);
}

void AppKitMenuView::changeModifierKey()
{
    if (const auto key = menuCaseAt<ModifierKey>(modifierKey_->currentIndex()))
        model_.setModifierKey(*key);
}

void AppKitMenuView::changeSecondaryTarget()
{
    if (const auto target = menuCaseAt<ControlTarget>(secondaryTarget_->currentIndex()))
        model_.setModifierTarget(*target);
}

void AppKitMenuView::changeActivation()
{
    if (const auto activation = menuCaseAt<ThreeFingerActivation>(activation_->currentIndex()))
        model_.setThreeFingerActivation(*activation);
}

void AppKitMenuView::changeClickAction()
{
    if (const auto action = menuCaseAt<ThreeFingerAction>(clickAction_->currentIndex()))
        model_.setThreeFingerAction(*action);
}

void AppKitMenuView::changeSensitivity()
{
    if (const auto level = menuCaseAt<SensitivityLevel>(sensitivity_->selectedSegment()))
        model_.setSensitivity(*level);
    // Unlike the pop-up handlers, this one repaints even when the segment maps to no case.
    sensitivity_->update();
}

void AppKitMenuView::openStats()
{
    call(commands_.showStatsWindow);
}

void AppKitMenuView::openAbout()
{
    call(commands_.showAbout);
}

void AppKitMenuView::checkUpdates()
{
    call(commands_.checkForUpdates);
}

void AppKitMenuView::quit()
{
    call(commands_.quit);
}

// Building blocks.

std::pair<FlippedContentView*, QWidget*> AppKitMenuView::glassView(const QRect& frame, double radius, QWidget* parent)
{
    // The container draws the card. The content view is a separate full-size child at (0, 0), so
    // callers place pieces in card-local coordinates, and the content view is returned for that
    // purpose.
    auto* container = new FlippedContentView(frame, parent ? parent : this);
    container->setLayerLook({ MockupColors::white(0.11, 0.96), MockupColors::withAlpha(MockupColors::separator(), 0.18),
        0.5, radius });
    auto* content = new FlippedContentView(QRect(QPoint(0, 0), frame.size()), container);
    return { container, content };
}

void AppKitMenuView::addLabel(const QString& label, const QRect& frame, double size, int weight, const QColor& colour,
                              Qt::Alignment alignment, QWidget* parent)
{
    // The label is owned by its Qt parent (the given view, or this one) and is not kept anywhere
    // else.
    new StaticTextView(label, zeriSystemFont(size, QFont::Weight(weight)), colour, alignment, frame, parent ? parent : this);
}

void AppKitMenuView::addIcon(const QString& symbol, const QRect& frame, const QColor& tint, bool glass)
{
    // A plain icon is a 13-pt symbol placed straight on the panel. A glass icon gets a card of
    // radius 12 whose look is replaced by a blue-tinted fill and border, with the symbol drawn at
    // 20.
    if (!glass) {
        (new SymbolImageView(frame, this))->setSymbol(symbol, 13, tint);
        return;
    }
    const auto [card, content] = glassView(frame, 12);
    card->setLayerLook({ MockupColors::withAlpha(MockupColors::systemBlue(), 0.1),
        MockupColors::withAlpha(MockupColors::systemBlue(), 0.75), 1, 12 });
    (new SymbolImageView(QRect(QPoint(0, 0), frame.size()), content))->setSymbol(symbol, 20, tint);
}

void AppKitMenuView::addDot(const QRect& frame, const QColor& colour)
{
    (new FlippedContentView(frame, this))->setLayerLook({ colour, QColor(), 0, frame.width() / 2.0 });
}

void AppKitMenuView::addSeparator(int y)
{
    // Spans x 20 to 440, which leaves a 20-px margin on each side of the 460-wide panel.
    addSeparatorBox(QRect(20, y, 420, 1), this);
}

void AppKitMenuView::configureSwitch(MockupSwitch& control, const QRect& frame, void (AppKitMenuView::*action)())
{
    control.setGeometry(frame);
    control.raise();
    // The handler is a member-function pointer, so each switch calls its own handler on this view.
    connect(&control, &MockupSwitch::action, this, action);
}

void AppKitMenuView::addButton(const QString& title, const QString& symbol, const QRect& frame,
                               void (AppKitMenuView::*action)())
{
    // The card has radius 7, and the button fills its content view from (0, 0).
    const auto [card, content] = glassView(frame, 7);
    auto* button = new MockupButton(QRect(QPoint(0, 0), frame.size()), content);
    button->setText(title);
    button->setSymbol(symbol, title);
    button->setFont(zeriSystemFont(12));
    button->setContentTint(MockupColors::label());
    connect(button, &MockupButton::clicked, this, action);
}

void AppKitMenuView::addMappingLabel(const QString& label, int y, const QColor& colour)
{
    // For the Primary row at y 279, the dot covers y 283 to 293 and the label covers y 279 to 301.
    addDot(QRect(22, y + 4, 10, 10), colour);
    addLabel(label, QRect(40, y, 90, 22), 14, QFont::DemiBold, colour);
}

void AppKitMenuView::addGlassLabel(const QString& label, const QString& symbol, const QRect& frame)
{
    const auto [card, content] = glassView(frame, 8);
    addHitlessIcon(symbol, QRect(14, 13, 18, 18), 15, MockupColors::systemBlue(), content, label);
    // The label takes the card's width less 52: in a 128-wide cell it is 76 px wide, starting at x
    // 40 and leaving 12 px on the right.
    addLabel(label, QRect(40, 11, frame.width() - 52, 22), 13, QFont::Normal, MockupColors::label(), Qt::AlignLeft, content);
}

void AppKitMenuView::addArrow(int y)
{
    addIcon(QStringLiteral("arrow.right"), QRect(270, y, 16, 20), MockupColors::tertiaryLabel(), false);
}

void AppKitMenuView::configurePlainPopup(MockupPopUpButton& popup, const QStringList& items, const QRect& frame,
                                         void (AppKitMenuView::*action)(), const QString& symbol, QWidget* parent)
{
    // Moves the pop-up, which was made as a child of this view, into the given parent, so the
    // frame is read in that parent's coordinates.
    popup.setParent(parent);
    popup.setGeometry(frame);
    popup.setItems(items);
    popup.setFont(zeriSystemFont(13));
    connect(&popup, &MockupPopUpButton::action, this, action);
    if (!symbol.isEmpty())
        popup.setItemSymbol(0, symbol);
    popup.raise();
    // show is needed because a widget becomes hidden whenever setParent gives it a new parent.
    popup.show();
}

QWidget* AppKitMenuView::configurePopup(MockupPopUpButton& popup, const QStringList& items, const QRect& frame,
                                        void (AppKitMenuView::*action)(), const QString& symbol)
{
    const auto [card, content] = glassView(frame, 8);
    // The pop-up is inset 8 px at each side and 7 px at top and bottom: a 144 × 44 frame gives a
    // 128 × 30 pop-up at (8, 7).
    configurePlainPopup(popup, items, QRect(8, 7, frame.width() - 16, frame.height() - 14), action, symbol, content);
    // The chevron is drawn over the pop-up's right side and centred vertically: in a 44-high card
    // it sits at y 16 (22 − 6) with a height of 12.
    addHitlessIcon(QStringLiteral("chevron.down"), QRect(frame.width() - 21, frame.height() / 2 - 6, 9, 12), 8,
                   MockupColors::secondaryLabel(), content);
    return card;
}

void AppKitMenuView::configureTargetPopup(MockupPopUpButton& popup, const QRect& frame, void (AppKitMenuView::*action)())
{
    configurePopup(popup, titles<ControlTarget>(), frame, action);
    // Symbols are matched to titles by case position, as with the click-action list.
    for (ControlTarget target : allCases<ControlTarget>())
        popup.setItemSymbol(positionOf(target), textFromUtf8(systemImageName(target)));
}

HitlessImageView* AppKitMenuView::addHitlessIcon(const QString& symbol, const QRect& frame, double size, const QColor& tint,
                                                QWidget* parent, const QString& description)
{
    // With no parent given, the icon goes straight on the panel in panel coordinates. The
    // activation face uses this so its pieces lie over the pop-up's card.
    auto* icon = new HitlessImageView(frame, parent ? parent : this);
    icon->setSymbol(symbol, size, tint, description);
    return icon;
}

void AppKitMenuView::addHitlessLabel(const QString& label, const QRect& frame)
{
    new HitlessTextField(label, frame, this);
}

void AppKitMenuView::addModifierCell()
{
    // The modifier pop-up takes the upper part of the 70-high card, with a divider at y 35 and a
    // fixed "Rotate" face below it. The secondary target pop-up beside this card spans the full
    // 70.
    const auto [card, content] = glassView(QRect(133, 333, 128, 70), 8);
    configurePlainPopup(*modifierKey_, titles<ModifierKey>(), QRect(9, 4, 110, 29), &AppKitMenuView::changeModifierKey,
                        QStringLiteral("shift"), content);
    addSeparatorBox(QRect(14, 35, 100, 1), content);
    addHitlessIcon(QStringLiteral("arrow.clockwise"), QRect(14, 43, 18, 18), 15, MockupColors::systemBlue(), content);
    addLabel(QStringLiteral("Rotate"), QRect(39, 41, 76, 22), 13, QFont::Normal, MockupColors::label(), Qt::AlignLeft, content);
}

void AppKitMenuView::addActivationCard()
{
    QStringList items;
    for (ThreeFingerActivation activation : allCases<ThreeFingerActivation>())
        items << activationPrefix + textFromUtf8(title(activation));
    configurePopup(*activation_, items, QRect(133, 427, 128, 52), &AppKitMenuView::changeActivation,
                   QStringLiteral("hand.tap"));
    // The pop-up's own title and image are hidden; a fixed face lies on top and lets clicks through.
    activation_->setContentTint(MockupColors::clear());
    // These frames are in panel coordinates and sit inside the 128 × 52 card placed at (133, 427).
    addHitlessIcon(QStringLiteral("hand.tap.fill"), QRect(146, 440, 18, 22), 16, MockupColors::systemBlue());
    addHitlessLabel(QStringLiteral("3-finger"), QRect(174, 435, 64, 18));
    addHitlessLabel(QStringLiteral("Click"), QRect(174, 451, 44, 18));
    addHitlessIcon(QStringLiteral("chevron.up.chevron.down"), QRect(239, 443, 9, 16), 8, MockupColors::label());
}

void AppKitMenuView::rowButton(const QString& title, const QString& symbol, const QString& summary, int y, QWidget* card)
{
    // Inert: no target and no action.
    auto* row = new MockupButton(QRect(0, y, 420, 40), card);
    addHitlessIcon(symbol, QRect(11, 11, 18, 18), 14, MockupColors::label(), row, title);
    addLabel(title, QRect(40, 8, 120, 24), 14, QFont::Medium, MockupColors::label(), Qt::AlignLeft, row);
    addLabel(summary, QRect(180, 9, 205, 22), 12, QFont::Normal, MockupColors::secondaryLabel(), Qt::AlignRight, row);
    addHitlessIcon(QStringLiteral("chevron.right"), QRect(397, 13, 8, 14), 9, MockupColors::secondaryLabel(), row);
}

void AppKitMenuView::addSettingsCard()
{
    const auto [card, content] = glassView(QRect(20, 564, 420, 80), 8);
    rowButton(QStringLiteral("Overlay"), QStringLiteral("square.on.square.dashed"), QStringLiteral("On · Bottom Center"), 0, content);
    // The hairline at y 39 falls on the last pixel row of the first row and runs from x 38 to 402
    // of the 420-wide card.
    addSeparatorBox(QRect(38, 39, 364, 1), content);
    rowButton(QStringLiteral("General"), QStringLiteral("gearshape"), QStringLiteral("Login item on"), 40, content);
}

void AppKitMenuView::footerButton(const QString& title, const QString& symbol, const QRect& frame, int iconX, int titleX,
                                  void (AppKitMenuView::*action)())
{
    auto* button = new MockupButton(frame, this);
    addHitlessIcon(symbol, QRect(iconX, 5, 17, 17), 13, MockupColors::label(), button, title);
    // The title runs from titleX to the button's right edge: Stats, 87 wide with titleX 38, gets
    // 49 px.
    addLabel(title, QRect(titleX, 2, frame.width() - titleX, 22), 12, QFont::Normal, MockupColors::label(), Qt::AlignLeft, button);
    connect(button, &MockupButton::clicked, this, action);
}

void AppKitMenuView::footerDivider(int x)
{
    // A vertical 1 × 30 hairline starting at y 668, 2 px above the buttons, which start at y 670
    // and are 27 high.
    addSeparatorBox(QRect(x, 668, 1, 30), this);
}

void AppKitMenuView::addFooter()
{
    // Each button is followed by a 1-px gap and a 1-px divider: Stats covers x 20 to 106, its
    // divider is at 108 and About starts at 109. Quit ends at 440, matching the separators'
    // margin.
    footerButton(QStringLiteral("Stats"), QStringLiteral("chart.bar.xaxis"), QRect(20, 670, 87, 27), 14, 38, &AppKitMenuView::openStats);
    footerDivider(108);
    footerButton(QStringLiteral("About"), QStringLiteral("info.circle"), QRect(109, 670, 105, 27), 23, 48, &AppKitMenuView::openAbout);
    footerDivider(215);
    footerButton(QStringLiteral("Updates"), QStringLiteral("arrow.down.circle"), QRect(216, 670, 117, 27), 25, 51,
                 &AppKitMenuView::checkUpdates);
    footerDivider(334);
    footerButton(QStringLiteral("Quit"), QStringLiteral("power"), QRect(335, 670, 105, 27), 43, 68, &AppKitMenuView::quit);
}

} // namespace tavirel
