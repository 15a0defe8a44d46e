/*
 * Checks the lab's menu mock-up, which AppKitMenuViewController builds over a UI-lab TavirelModel
 * running on a virtual scheduler and a fixed clock. The view copies the model's values into its
 * controls once, when it is made. After that, each control pushes its own setting back into the
 * model on its action, while static faces only draw and let clicks through to the pop-ups beneath.
 * The fixture records each shell command by name in `called`, counts model writes through
 * willChange, and reads the panel's fixed texts. Tests drive controls by index, by press or by
 * window-style click, then check the model.
 */
#include "Views/Lab/AppKitMenuView.h"
#include "Views/Lab/AppKitMenuViewController.h"
#include "Views/Lab/HitlessTextField.h"
#include "Views/Lab/MockupPopUpButton.h"
#include "Views/Lab/MockupSegmentedControl.h"
#include "Views/Lab/MockupSlider.h"
#include "Views/Lab/MockupSwitch.h"
#include "Views/Lab/StaticTextView.h"

#include "Core/Clock.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Stores/TavirelModel.h"

#include "LabTestSupport.h"

#include <gtest/gtest.h>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// The mock-up over the UI lab's own model, with its shell commands written down.
class AppKitMenuViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SymbolCatalog::installFallbackTheme();
        model = TavirelModel::makeUILabModel(scheduler, clock);
        AppKitMenuCommands commands;
        // Each command only appends its name, so a test can tell which footer button ran and that
        // inert rows ran none.
        commands.showStatsWindow = [this] { called << QStringLiteral("stats"); };
        commands.showAbout = [this] { called << QStringLiteral("about"); };
        commands.checkForUpdates = [this] { called << QStringLiteral("updates"); };
        commands.quit = [this] { called << QStringLiteral("quit"); };
        controller = std::make_unique<AppKitMenuViewController>(*model, commands);
        // The fixture takes ownership of the view the controller returns and deletes it on
        // teardown.
        view.reset(controller->view());
    }

    // Counts the model's assignments from now on.
    std::shared_ptr<int> countModelWrites() { return countEmissions(model.get(), &TavirelModel::willChange); }

    // The panel's fixed texts, in the order they were added.
    QStringList texts() const
    {
        QStringList out;
        for (const QWidget* widget : view->findChildren<QWidget*>()) {
            // Only StaticTextView titles and HitlessTextField texts are collected; controls and
            // other widgets add nothing.
            if (const auto* text = qobject_cast<const StaticTextView*>(widget))
                out << text->title();
            else if (const auto* field = qobject_cast<const HitlessTextField*>(widget))
                out << field->text();
        }
        return out;
    }

    // Members are destroyed in reverse order: the view goes before its controller, the controller
    // before the model, and the scheduler and clock outlive all three.
    VirtualScheduler scheduler;
    FixedClock clock { 1743422400 };
    std::unique_ptr<TavirelModel> model;
    std::unique_ptr<AppKitMenuViewController> controller;
    std::unique_ptr<AppKitMenuView> view;
    QStringList called;
};

} // namespace

TEST_F(AppKitMenuViewTest, ShowsTheModelOnceWhenMade)
{
    model->setModifierEnabled(false);
    model->setThreeFingerActivation(ThreeFingerActivation::tap);
    model->setThreeFingerAction(ThreeFingerAction::nextTab);
    // A second controller, made after the three setters and given no commands, shows that its view
    // reads these values when it is built.
    AppKitMenuViewController other(*model, { });
    std::unique_ptr<AppKitMenuView> menu(other.view());
    EXPECT_TRUE(menu->enabledSwitch().state());
    EXPECT_TRUE(menu->overlaySwitch().state());
    EXPECT_FALSE(menu->secondarySwitch().state());
    EXPECT_TRUE(menu->clickSwitch().state());
    // 49 is the lab model's own volume; this test never sets it.
    EXPECT_DOUBLE_EQ(menu->volumeSlider().value(), 49);
    EXPECT_EQ(menu->primaryTarget().currentText(), QStringLiteral("Volume"));
    EXPECT_EQ(menu->modifierKey().currentText(), QStringLiteral("Alt"));
    EXPECT_EQ(menu->secondaryTarget().currentText(), QStringLiteral("Brightness"));
    EXPECT_EQ(menu->activation().currentText(), QStringLiteral("3-finger Tap"));
    EXPECT_EQ(menu->clickAction().currentText(), QStringLiteral("Next Tab"));
    EXPECT_EQ(menu->sensitivity().selectedSegment(), 0);
    // Symbols are looked up per item index; item 1 of the modifier pop-up has none, so an empty
    // string comes back.
    EXPECT_EQ(menu->primaryTarget().itemSymbol(1), QStringLiteral("sun.max.fill"));
    EXPECT_EQ(menu->clickAction().itemSymbol(4), QStringLiteral("lock.fill"));
    EXPECT_EQ(menu->modifierKey().itemSymbol(0), QStringLiteral("shift"));
    EXPECT_TRUE(menu->modifierKey().itemSymbol(1).isEmpty());

    // Later changes made elsewhere do not reach its controls.
    model->setIsEnabled(false);
    // The switch still shows on, because the view does not follow the model after it is made.
    EXPECT_TRUE(menu->enabledSwitch().state());
}

TEST_F(AppKitMenuViewTest, EachControlWritesItsSettingAtOnce)
{
    view->activation().setCurrentIndex(1);
    // Changing the index alone writes nothing; the model is updated by sendAction.
    view->activation().sendAction();
    EXPECT_EQ(model->threeFingerActivation(), ThreeFingerActivation::tap);
    // The face lying over the activation pop-up is fixed; the pop-up's own title stays hidden.
    EXPECT_TRUE(texts().join('|').contains(QStringLiteral("3-finger|Click")));
    EXPECT_EQ(view->activation().contentTint().alpha(), 0);

    view->volumeSlider().setValue(49.5);
    view->volumeSlider().sendAction();
    // 49.5 is the halfway case, and it becomes 50.
    EXPECT_EQ(model->volumePercent(), 50) << "halves round away from zero";
    EXPECT_TRUE(texts().contains(QStringLiteral("49%"))) << "the value text never changes";

    // Each row names a pop-up, the index to pick and a predicate that reads back the model setting
    // that index should produce.
    const struct {
        MockupPopUpButton& popup;
        int index;
        std::function<bool()> took;
    } popups[] = {
        { view->primaryTarget(), 2, [&] { return model->controlTarget() == ControlTarget::actions; } },
        { view->modifierKey(), 3, [&] { return model->modifierKey() == ModifierKey::super; } },
        { view->secondaryTarget(), 0, [&] { return model->modifierTarget() == ControlTarget::volume; } },
        { view->clickAction(), 5, [&] { return model->threeFingerAction() == ThreeFingerAction::customShortcut; } },
    };
    for (const auto& row : popups) {
        row.popup.setCurrentIndex(row.index);
        row.popup.sendAction();
        EXPECT_TRUE(row.took()) << row.popup.currentText().toStdString();
    }

    const struct {
        MockupSwitch& control;
        std::function<bool()> read;
    } switches[] = {
        { view->overlaySwitch(), [&] { return model->showOverlay(); } },
        { view->secondarySwitch(), [&] { return model->modifierEnabled(); } },
        { view->clickSwitch(), [&] { return model->playPauseEnabled(); } },
        { view->enabledSwitch(), [&] { return model->isEnabled(); } },
    };
    for (const auto& row : switches) {
        // A fresh counter per row, so each switch's write is counted on its own.
        const auto writes = countModelWrites();
        // Only a press is sent, with no release, so the write must come on mouse-down.
        press(&row.control, QPoint(2, 2));
        EXPECT_EQ(row.read(), row.control.state());
        // Each setting reads false after one press, so each of these switches began on in the lab
        // model.
        EXPECT_FALSE(row.read());
        EXPECT_EQ(*writes, 1) << "one mouse-down, one write";
    }

    // A full press and release at x 120 selects a segment, and the model must take medium from it.
    click(&view->sensitivity(), QPoint(120, 15));
    EXPECT_EQ(model->sensitivity(), SensitivityLevel::medium);
}

TEST_F(AppKitMenuViewTest, MuteButtonTogglesTheModelsMute)
{
    // Both points lie on the mute button: the first click mutes, and the second, a little up and
    // to the left, unmutes.
    clickAt(view.get(), QPoint(60, 179));
    EXPECT_TRUE(model->isMuted());
    clickAt(view.get(), QPoint(40, 172));
    EXPECT_FALSE(model->isMuted());
}

TEST_F(AppKitMenuViewTest, SettingsRowsAreInertAndFooterButtonsCallTheShell)
{
    // The counter starts before both row clicks, so a write from either one would show.
    const auto writes = countModelWrites();
    clickAt(view.get(), QPoint(100, 584)); // Overlay row, on its title
    // 430 - 20 puts the click 20 points left of x 430, at 410.
    clickAt(view.get(), QPoint(430 - 20, 624)); // General row, on its chevron
    EXPECT_EQ(*writes, 0);
    EXPECT_TRUE(called.isEmpty());

    const struct {
        QPoint at;
        const char* command;
    } footer[] = {
        { { 40, 683 }, "stats" },   // on the icon
        { { 170, 683 }, "about" },  // on the title
        { { 320, 690 }, "updates" }, // on the button's empty part
        { { 420, 683 }, "quit" },
    };
    for (const auto& row : footer) {
        // The list is cleared each time, so each footer click must call exactly its own command
        // and nothing else.
        called.clear();
        clickAt(view.get(), row.at);
        EXPECT_EQ(called, QStringList { QString::fromLatin1(row.command) });
    }
}

// A click on the icons and labels over a pop-up opens that pop-up.
TEST_F(AppKitMenuViewTest, HitlessFacesLetClicksThroughToTheirPopUps)
{
    // The last point is 296 + 144 - 17 = 423 across and 265 + 22 = 287 down.
    const struct {
        QPoint at;
        MockupPopUpButton* popup;
    } rows[] = {
        { { 155, 451 }, &view->activation() },      // the hand symbol
        { { 190, 460 }, &view->activation() },      // "Click"
        { { 243, 451 }, &view->activation() },      // the up-down chevron
        { { 296 + 144 - 17, 265 + 22 }, &view->primaryTarget() }, // the card's own chevron
    };
    for (const auto& row : rows) {
        // childAt skips widgets that are transparent for mouse events, so getting the pop-up here
        // means each face at these points lets hits through.
        QWidget* hit = view->childAt(row.at);
        EXPECT_EQ(hit, row.popup) << row.at.x() << "," << row.at.y();
    }
}

TEST_F(AppKitMenuViewTest, SmokeTestPassesOnceOnTheLabModel)
{
    EXPECT_TRUE(controller->runSmokeTest());
    EXPECT_FALSE(model->isEnabled());
    EXPECT_EQ(model->volumePercent(), 63);
    EXPECT_EQ(model->modifierTarget(), ControlTarget::volume);
    EXPECT_EQ(model->sensitivity(), SensitivityLevel::high);
    // Again on the changed model: the first click turns the model back on, and the test fails.
    EXPECT_FALSE(controller->runSmokeTest());
    EXPECT_TRUE(model->isEnabled());
}

// The panel is dark and nearly opaque below y 10 and inside the notch; the rest of the top band and
// the rounded corners stay transparent.
TEST_F(AppKitMenuViewTest, PanelLeavesTheBandAboveItTransparentButForTheNotch)
{
    const QImage image = render(*view);
    // The image is saved to the renders folder as lab-mockup.png for viewing; the checks below
    // read only the in-memory image.
    saveRender(image, QStringLiteral("lab-mockup"));
    ASSERT_EQ(image.size(), QSize(460, 716));
    // (5,5), (215,5) and (245,5) lie in the top band on either side of the notch, so all three
    // stay clear.
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(215, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(245, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(0, 715).alpha(), 0) << "rounded corner";
    // Each point inside the panel must be nearly opaque and dark: alpha above 240, lightness below
    // 40.
    for (const QPoint at : { QPoint(230, 5), QPoint(100, 70), QPoint(450, 300) }) {
        const QColor panel = image.pixelColor(at);
        EXPECT_GT(panel.alpha(), 240) << at.x() << "," << at.y();
        EXPECT_LT(panel.lightness(), 40) << at.x() << "," << at.y();
    }
    // At y 0.5 the path holds x 230 but not x 229, so the notch has narrowed to its tip there.
    EXPECT_TRUE(AppKitMenuView::panelPath().contains(QPointF(230, 0.5)));
    EXPECT_FALSE(AppKitMenuView::panelPath().contains(QPointF(229, 0.5))) << "beside the arrow's tip";
    EXPECT_FALSE(AppKitMenuView::panelPath().contains(QPointF(5, 5))) << "above the panel's corner";
}
