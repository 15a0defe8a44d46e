/*
 * Tests the mapping card and the layout helper that decides its rows: which rows show for each mix
 * of control target, modifier target and three-finger action, the texts of shortcut buttons and
 * gestures, how menus, switches, picker and shortcut field read and write the model, and how rows
 * slide in. The tests built on PopoverTest share the rig's model and scheduler; advancing the
 * scheduler is what moves reveal animations, so progress checks depend on the amounts advanced. A
 * shortcut typed into the field reaches the model only when editing ends, by Return or by focus
 * leaving.
 */
#include "PopoverTestRig.h"

#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/ChoiceMenu.h"
#include "Views/Popover/RevealContainer.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "Views/Popover/ZeriMappingCard.h"

#include <QLineEdit>
#include <QTest>

#include "Views/Popover/ShortcutTextField.h"

using namespace tavirel;
using tavirel::test::PopoverTest;
using E = ZeriMappingElement;
using T = ControlTarget;
using A = ThreeFingerAction;

TEST(ZeriMappingLayout, RowsForEachSettingsCombination)
{
    // Each case pairs the three settings with the rows expected, in order: an actions row follows
    // its target's row only when that target is actions, and clickShortcut appears only with the
    // custom shortcut action.
    struct Case {
        T target;
        T modifierTarget;
        A action;
        std::vector<E> rows;
    };
    const Case cases[] = {
        { T::volume, T::brightness, A::playPause, { E::primary, E::modifier, E::click, E::sensitivity } },
        { T::actions, T::actions, A::customShortcut,
            { E::primary, E::primaryActions, E::modifier, E::modifierActions, E::click, E::clickShortcut, E::sensitivity } },
        { T::brightness, T::actions, A::none, { E::primary, E::modifier, E::modifierActions, E::click, E::sensitivity } },
        { T::actions, T::volume, A::nextTab, { E::primary, E::primaryActions, E::modifier, E::click, E::sensitivity } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeriMappingLayout::elements(c.target, c.modifierTarget, c.action), c.rows);
    // With the action left out, both targets volume give the same four rows as the first case.
    EXPECT_EQ(ZeriMappingLayout::elements(T::volume, T::volume).size(), 4u) << "play/pause by default";
}

TEST(ZeriMappingLayout, ShortcutButtonAndGestureTexts)
{
    // An empty shortcut asks to be set, a non-empty one to be edited, and an action other than
    // customShortcut yields no title at all.
    EXPECT_EQ(ZeriMappingLayout::customShortcutButtonTitle(ZeriAction::customShortcut, ""), "Set…");
    EXPECT_EQ(ZeriMappingLayout::customShortcutButtonTitle(ZeriAction::customShortcut, "ctrl+["), "Edit…");
    EXPECT_EQ(ZeriMappingLayout::customShortcutButtonTitle(ZeriAction::nextTab, ""), std::nullopt);
    EXPECT_EQ(ZeriMappingLayout::threeFingerGestureText(ThreeFingerActivation::click), "3-finger click");
    EXPECT_EQ(ZeriMappingLayout::threeFingerGestureText(ThreeFingerActivation::tap), "3-finger tap");
}

TEST_F(PopoverTest, TheCardShowsTheRowsOfTheSettingsAndAnimatesOnlyTheTargetsBlocks)
{
    ZeriMappingCard card(model());
    card.show();
    EXPECT_EQ(card.shownElements(), (std::vector<E> { E::primary, E::modifier, E::click, E::sensitivity }));

    // The action block starts at progress 0. After 0.1 it is partway and after 0.3 in all it is
    // whole, so the slide lasts more than 0.1 and no more than 0.3 of scheduler time.
    model().setControlTarget(T::actions);
    EXPECT_DOUBLE_EQ(card.element(E::primaryActions)->shownProgress(), 0.0) << "slides in";
    scheduler.advance(0.1);
    const double half = card.element(E::primaryActions)->shownProgress();
    EXPECT_GT(half, 0.0);
    EXPECT_LT(half, 1.0);
    scheduler.advance(0.2);
    EXPECT_DOUBLE_EQ(card.element(E::primaryActions)->shownProgress(), 1.0);

    // Unlike the action block, the shortcut row is at full progress at once, with no advance of
    // the scheduler.
    model().setThreeFingerAction(A::customShortcut);
    EXPECT_DOUBLE_EQ(card.element(E::clickShortcut)->shownProgress(), 1.0) << "no animation of its own";
    EXPECT_EQ(card.shownElements(),
        (std::vector<E> { E::primary, E::primaryActions, E::modifier, E::click, E::clickShortcut, E::sensitivity }));
}

TEST_F(PopoverTest, ControlsReadAndWriteTheirSettings)
{
    ZeriMappingCard card(model());
    EXPECT_EQ(card.targetMenu()->itemTexts(), (QStringList { "Volume", "Brightness", "Actions" }));
    EXPECT_EQ(card.clickActionMenu()->itemTexts(),
        (QStringList { "Play / Pause", "None", "Previous Tab", "Next Tab", "Lock Computer", "Custom Shortcut" }));
    EXPECT_EQ(card.activationMenu()->itemTexts(), (QStringList { "3-finger click", "3-finger tap" }));
    EXPECT_EQ(card.targetMenu()->accessibleName(), "Action");
    EXPECT_EQ(card.modifierKeyMenu()->accessibleName(), "Modifier key");
    EXPECT_EQ(card.modifierKeyMenu()->itemTexts(), (QStringList { "Shift", "Ctrl", "Alt", "Super" }));
    EXPECT_EQ(card.activationMenu()->accessibleName(), "Three-finger gesture");

    // Emitting activated stands in for a user choice; index 2 writes actions, the third target.
    emit card.modifierTargetMenu()->activated(2);
    EXPECT_EQ(model().modifierTarget(), T::actions);
    emit card.activationMenu()->activated(1);
    EXPECT_EQ(model().threeFingerActivation(), ThreeFingerActivation::tap);
    // The switch takes its accessible name from the chosen gesture.
    EXPECT_EQ(card.threeFingerSwitch()->accessibleName(), "3-finger tap");
    // The action menus are indexed by the ZeriAction value itself, not by position.
    emit card.modifierActions().right->activated(int(ZeriAction::pageDown));
    EXPECT_EQ(model().modifierRightAction(), ZeriAction::pageDown);
    emit card.sensitivityPicker()->selectionWritten(QVariant::fromValue(int(SensitivityLevel::high)));
    EXPECT_EQ(model().sensitivity(), SensitivityLevel::high);

    // The modifier row stays with its switch off, its text quieter, its menus usable.
    card.modifierSwitch()->click();
    EXPECT_FALSE(model().modifierEnabled());
    EXPECT_EQ(card.modifierGestureText()->color(), ZeriColor::secondary());
    EXPECT_TRUE(card.modifierKeyMenu()->isEnabled());
    EXPECT_TRUE(card.element(E::modifierActions)->isRevealed());

    // The shortcut field and the recorder write the three-finger shortcut.
    model().setThreeFingerAction(A::customShortcut);
    // The window must be active and the field focused for the key clicks to reach it and for the
    // later focus change to end editing.
    QApplication::setActiveWindow(&card);
    card.shortcutField()->setFocus();
    card.shortcutField()->selectAll();
    QTest::keyClicks(card.shortcutField(), "ctrl+k");
    // The typed text is not yet written; the model still holds its earlier shortcut.
    EXPECT_EQ(model().threeFingerCustomShortcut(), "ctrl+space") << "written when editing ends";
    QTest::keyClick(card.shortcutField(), Qt::Key_Return);
    EXPECT_EQ(model().threeFingerCustomShortcut(), "ctrl+k");
    // Appending gives a text whose "k" sits before another key, so it is refused and the model
    // keeps ctrl+k.
    QTest::keyClicks(card.shortcutField(), "+x");
    card.modifierKeyMenu()->setFocus(); // the focus leaves
    EXPECT_EQ(model().threeFingerCustomShortcut(), "ctrl+k");
    EXPECT_EQ(card.shortcutField()->refusal(), "\u201Ck\u201D is not Ctrl, Alt, Super or Shift");
    // A recording replaces the field's text and clears the refusal.
    emit card.shortcutRecorder()->shortcutRecorded("ctrl+k");
    EXPECT_EQ(card.shortcutField()->text(), "ctrl+k") << "a recording replaces a refused text";
    EXPECT_EQ(card.shortcutField()->refusal(), "");
    emit card.shortcutRecorder()->shortcutRecorded("ctrl+shift+t");
    EXPECT_EQ(card.shortcutField()->text(), "ctrl+shift+t");
    // With no shortcut stored, the field shows the default as its placeholder.
    model().setThreeFingerCustomShortcut("");
    EXPECT_EQ(card.shortcutField()->placeholderText(), "ctrl+space");
}

TEST_F(PopoverTest, SetOrEditAsksTheHostAndChangesNothing)
{
    int asked = 0;
    // The second argument is the host's callback for Set… and Edit…; the test counts its calls.
    ZeriMappingCard card(model(), [&] { ++asked; });
    card.show();
    model().setControlTarget(T::actions);
    model().setLeftAction(ZeriAction::customShortcut);
    model().setLeftCustomShortcut("");
    scheduler.advance(0.3); // the action block has slid in
    EXPECT_TRUE(card.primaryActions().leftShortcut->isVisibleTo(&card));
    EXPECT_EQ(card.primaryActions().leftShortcut->text(), "Set…");
    // Only the left action was made a custom shortcut, so the right button stays hidden.
    EXPECT_FALSE(card.primaryActions().rightShortcut->isVisibleTo(&card));
    model().setLeftCustomShortcut("ctrl+[");
    EXPECT_EQ(card.primaryActions().leftShortcut->text(), "Edit…");

    // A snapshot of the settings writes so far; clicking must add none.
    const QStringList before = rig.defaults.writes;
    card.primaryActions().leftShortcut->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rig.defaults.writes, before);
}

namespace {

// The reason for a refused text shows under the field; the row grows to hold it without squeezing
// the field, and closes again once the text is usable.
TEST_F(PopoverTest, ARefusedShortcutsReasonFitsUnderItsField)
{
    ZeriMappingCard card(model());
    model().setThreeFingerAction(A::customShortcut);
    // A fixed size gives the row a set width, so the reason label's wrapped height is fixed.
    card.resize(420, 420);
    card.show();
    RevealContainer* row = card.element(E::clickShortcut);
    const int closedHeight = row->height();

    card.shortcutField()->selectAll();
    // The modifier is valid but the key is refused; posted events are delivered so the row's new
    // height is laid out before it is measured.
    QTest::keyClicks(card.shortcutField(), "ctrl+f13");
    QTest::keyClick(card.shortcutField(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    const QWidget* reason = card.shortcutField()->reasonLabel();
    EXPECT_EQ(card.shortcutField()->refusal(), "\u201Cf13\u201D is not a key Tavirel can press");
    EXPECT_GT(row->height(), closedHeight);
    // The field keeps its own hinted height: the row grows rather than squeezing the field.
    EXPECT_EQ(card.shortcutField()->height(), card.shortcutField()->sizeHint().height());
    // The reason label's rectangle, mapped into the row's coordinates, lies wholly inside the row.
    EXPECT_TRUE(row->rect().contains(QRect(reason->mapTo(row, QPoint(0, 0)), reason->size())));
    save(renderOver(&card, QColor(40, 40, 44)), "mapping-card-refused-shortcut");

    // Two backspaces drop "13", leaving ctrl+f, which is accepted, so the reason goes and the row
    // closes.
    QTest::keyClick(card.shortcutField(), Qt::Key_Backspace);
    QTest::keyClick(card.shortcutField(), Qt::Key_Backspace);
    QTest::keyClick(card.shortcutField(), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(row->height(), closedHeight);
    EXPECT_EQ(model().threeFingerCustomShortcut(), "ctrl+f");
}

} // namespace
