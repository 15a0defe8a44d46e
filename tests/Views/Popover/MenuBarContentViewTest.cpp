#include "PopoverTestRig.h"

#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriSwitchRow.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/MenuBarPageTransition.h"
#include "Views/Popover/OpenInWindowButton.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/ShortcutEditorView.h"
#include "Views/Popover/ShortcutTextField.h"
#include "Views/Popover/SubPageFrame.h"
#include "Views/Popover/SettingsPageView.h"
#include "Views/Popover/StatsResetAlert.h"
#include "Views/Popover/ZeriMappingCard.h"
#include "Platform/Settings/FileDefaults.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Kit/ZeriFocusRing.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriReadingOrder.h"
#include "Views/Popover/CappedScrollArea.h"
#include "Views/Popover/ChoiceMenu.h"
#include "Views/Popover/StatusPopover.h"

#include "Views/Kit/ZeriSlider.h"
#include "support/KeyPresses.h"
#include "support/QtWarningFailure.h"

#include <QAbstractItemView>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QClipboard>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace tavirel;
using tavirel::test::PopoverTest;
using tavirel::test::pressKey;
using P = MenuBarPage;

TEST(MenuBarPage, ReadsOnlyExactCaseNames)
{
    const std::pair<const char*, std::optional<P>> cases[] = { { "main", P::main }, { "settings", P::settings },
        { "about", P::about }, { "stats", P::stats }, { "shortcuts", P::shortcuts }, { "Main", std::nullopt },
        { "", std::nullopt }, { "stats ", std::nullopt } };
    for (const auto& [raw, page] : cases)
        EXPECT_EQ(menuBarPageFromRawValue(raw), page) << raw;
}

TEST(MenuBarPageTransition, TheMainPageComesFromTheLeadingEdgeAndTheOthersFromTheTrailingOne)
{
    using namespace MenuBarPageTransition;
    // Start: the incoming page one width off to its side, invisible; the outgoing one untouched.
    EXPECT_EQ(frame(P::main, P::stats, 0, 460), (Frame { { 0, 1, 1 }, { 460, 1, 0 } }));
    EXPECT_EQ(frame(P::about, P::main, 0, 460), (Frame { { 0, 1, 1 }, { -460, 1, 0 } }));
    // Rest: the incoming page in place, the outgoing one shrunk (main to 0.96, others to 0.97) and gone.
    EXPECT_EQ(frame(P::main, P::settings, 1, 460), (Frame { { 0, 0.96, 0 }, { 0, 1, 1 } }));
    EXPECT_EQ(frame(P::settings, P::main, 1, 460), (Frame { { 0, 0.97, 0 }, { 0, 1, 1 } }));
    // Half way.
    const Frame half = frame(P::main, P::shortcuts, 0.5, 460);
    EXPECT_DOUBLE_EQ(half.incoming.offsetX, 230);
    EXPECT_DOUBLE_EQ(half.outgoing.scale, 0.98);
    EXPECT_DOUBLE_EQ(half.incoming.opacity, 0.5);
    EXPECT_EQ(MenuBarPageTransition::animation, ZeriTransition::snappy(0.34));
}

TEST_F(PopoverTest, AGivenNavigationStateWinsOverTheInitialPage)
{
    MenuBarNavigationState navigation(P::stats);
    auto view = makeView(&navigation, P::main);
    EXPECT_EQ(view->shownPage(), P::stats);
    EXPECT_TRUE(view->pageWidget(P::stats)->isVisible());
    EXPECT_FALSE(view->pageWidget(P::main)->isVisible());

    auto own = makeView(nullptr, P::about);
    EXPECT_EQ(own->page(), P::about);
}

TEST_F(PopoverTest, SwitchingPagesRunsOneTransitionAndTheSamePageRunsNone)
{
    auto view = makeView();
    view->setPage(P::main);
    EXPECT_FALSE(view->isTransitionRunning());

    view->setPage(P::settings);
    EXPECT_TRUE(view->isTransitionRunning());
    EXPECT_TRUE(view->pageWidget(P::settings)->isVisible());
    EXPECT_FALSE(view->pageWidget(P::main)->isVisible()) << "the leaving page is a picture now";
    scheduler.advance(0.1);
    EXPECT_GT(view->pageWidget(P::settings)->x(), 0) << "still sliding in from the trailing edge";
    settle();
    EXPECT_FALSE(view->isTransitionRunning());
    EXPECT_EQ(view->pageWidget(P::settings)->pos(), QPoint(0, 0));

    // A switch during a switch lands on the newest page.
    view->setPage(P::main);
    view->setPage(P::about);
    settle();
    EXPECT_TRUE(view->pageWidget(P::about)->isVisible());
    EXPECT_FALSE(view->pageWidget(P::main)->isVisible());
    EXPECT_FALSE(view->pageWidget(P::settings)->isVisible());
}

TEST_F(PopoverTest, TheGlassFlagFollowsThePreferenceUnlessOverridden)
{
    appearance.setLiquidGlassEnabled(true);
    auto follows = makeView();
    auto solid = makeView(nullptr, P::main, false);
    auto glass = makeView(nullptr, P::main, true);
    QWidget* deep = follows->mainPage()->mappingCard();
    EXPECT_TRUE(ZeriGlass::isEnabled(deep));
    EXPECT_FALSE(ZeriGlass::isEnabled(solid->mainPage()->mappingCard()));

    appearance.setLiquidGlassEnabled(false);
    EXPECT_FALSE(ZeriGlass::isEnabled(deep)) << "every page at once, without reopening";
    EXPECT_TRUE(ZeriGlass::isEnabled(glass->mainPage()->mappingCard()));
    // Solid: the window background fills the view; glass: the popup's surface shows through.
    const QImage solidImage = render(solid.get());
    const QImage glassImage = render(glass.get());
    EXPECT_EQ(QColor(solidImage.pixel(2, 700)), solid->palette().color(QPalette::Window));
    EXPECT_EQ(qAlpha(glassImage.pixel(2, 700)), 0);
}

TEST_F(PopoverTest, TheFooterTheBackButtonsAndTheShortcutLinkMoveBetweenPages)
{
    auto view = makeView();
    auto* footer = view->mainPage()->footerFrame()->findChild<PopoverFooterView*>();
    ASSERT_NE(footer, nullptr);
    footer->statsButton()->click();
    settle();
    EXPECT_EQ(view->page(), P::stats);
    auto* stats = static_cast<SubPageFrame*>(view->pageWidget(P::stats));
    static_cast<QAbstractButton*>(stats->accessory())->click();
    EXPECT_EQ(statsWindowRequests, 1);
    stats->backButton()->click();
    settle();
    EXPECT_EQ(view->page(), P::main);

    footer->settingsButton()->click();
    settle();
    EXPECT_EQ(view->page(), P::settings);
    static_cast<SubPageFrame*>(view->pageWidget(P::settings))->backButton()->click();
    settle();
    EXPECT_EQ(view->page(), P::main);

    model().setLeftAction(ZeriAction::customShortcut);
    model().setControlTarget(ControlTarget::actions);
    settle();
    view->mainPage()->mappingCard()->primaryActions().leftShortcut->click();
    settle();
    EXPECT_EQ(view->page(), P::shortcuts);
}

// A shortcut typed on the shortcuts page and not yet ended with Enter or a focus change is written
// when the page changes, and when the popup closes.
TEST_F(PopoverTest, AShortcutDraftIsWrittenWhenThePageChangesOrThePopupCloses)
{
    auto view = makeView(nullptr, P::shortcuts);
    auto* editor = view->pageWidget(P::shortcuts)->findChild<ShortcutEditorView*>();
    ASSERT_NE(editor, nullptr);
    editor->field(0)->selectAll();
    QTest::keyClicks(editor->field(0), "alt+k");
    EXPECT_EQ(model().leftCustomShortcut(), "ctrl+[");
    static_cast<SubPageFrame*>(view->pageWidget(P::shortcuts))->backButton()->click();
    settle();
    EXPECT_EQ(model().leftCustomShortcut(), "alt+k");

    view->setPage(P::shortcuts);
    settle();
    editor->field(1)->selectAll();
    QTest::keyClicks(editor->field(1), "cmd+j");
    view->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(model().rightCustomShortcut(), "ctrl+]");
    EXPECT_EQ(editor->field(1)->refusal(), "Use Ctrl, Alt, Super or Shift, not \u201Ccmd\u201D");
    view->show();
    editor->field(1)->setCursorPosition(0);
    QTest::keyClick(editor->field(1), Qt::Key_Delete);
    QTest::keyClick(editor->field(1), Qt::Key_Delete);
    QTest::keyClick(editor->field(1), Qt::Key_Delete);
    QTest::keyClicks(editor->field(1), "super");
    EXPECT_EQ(editor->field(1)->text(), "super+j");
    view->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(model().rightCustomShortcut(), "super+j");
}

TEST_F(PopoverTest, SubPageHeadersCarryTheirTitlesSymbolsAndSubtitles)
{
    auto view = makeView();
    struct Case {
        P page;
        const char* title;
        const char* subtitle; // null: none
        const char* symbol;
    };
    const Case cases[] = {
        { P::settings, "Settings", "Overlay and app preferences", "gearshape.fill" },
        { P::about, "About", nullptr, "info.circle.fill" },
        { P::stats, "Stats", "Counted and stored on this computer", "chart.bar.fill" },
        { P::shortcuts, "Custom Shortcuts", "Record a key combination", "command" },
    };
    for (const Case& c : cases) {
        auto* frame = static_cast<SubPageFrame*>(view->pageWidget(c.page));
        EXPECT_EQ(frame->titleText()->text(), c.title);
        EXPECT_EQ(frame->subtitleText() != nullptr, c.subtitle != nullptr) << c.title;
        EXPECT_EQ(frame->pageSymbol()->symbol(), c.symbol);
        EXPECT_EQ(frame->backButton()->accessibleName(), "Back");
        // The back button is a button; the page symbol beside the title is passed over.
        QAccessibleInterface* back = QAccessible::queryAccessibleInterface(frame->backButton());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->role(), QAccessible::Button);
        EXPECT_EQ(back->text(QAccessible::Name), "Back");
        QAccessibleInterface* symbol = QAccessible::queryAccessibleInterface(frame->pageSymbol());
        ASSERT_TRUE(symbol);
        EXPECT_EQ(symbol->role(), QAccessible::NoRole) << c.title;
        EXPECT_TRUE(symbol->state().invisible) << c.title;
        EXPECT_FALSE(symbol->state().focusable) << c.title;
        EXPECT_TRUE(symbol->text(QAccessible::Name).isEmpty()) << c.title;
        EXPECT_TRUE(symbol->actionInterface() == nullptr || symbol->actionInterface()->actionNames().isEmpty()) << c.title;
    }
}

TEST(OpenInWindowButton, TakesTheFirstLabelThatFits)
{
    using L = OpenInWindowButton::Label;
    const std::array<int, 3> widths { 120, 60, 30 };
    EXPECT_EQ(OpenInWindowButton::chooseLabel(200, widths), L::full);
    EXPECT_EQ(OpenInWindowButton::chooseLabel(120, widths), L::full);
    EXPECT_EQ(OpenInWindowButton::chooseLabel(119, widths), L::shortText);
    EXPECT_EQ(OpenInWindowButton::chooseLabel(59, widths), L::symbolOnly);
    EXPECT_EQ(OpenInWindowButton::chooseLabel(0, widths), L::symbolOnly);
    EXPECT_EQ(OpenInWindowButton::text(L::full), "Open in Window");
    EXPECT_EQ(OpenInWindowButton::text(L::shortText), "Open");
    EXPECT_EQ(OpenInWindowButton::text(L::symbolOnly), "");
}

TEST(MenuBarMainPage, StateTable)
{
    using S = MenuBarMainPage::State;
    EXPECT_EQ(MenuBarMainPage::state(true, ControlTarget::volume, true), (S { true, false, "Active", true }));
    EXPECT_EQ(MenuBarMainPage::state(true, ControlTarget::brightness, false), (S { true, true, "Active", true }));
    EXPECT_EQ(MenuBarMainPage::state(false, ControlTarget::actions, true), (S { false, false, "Off", false }));
}

TEST_F(PopoverTest, TheMainPageFollowsTheModel)
{
    auto view = makeView();
    MenuBarMainPage* page = view->mainPage();
    EXPECT_TRUE(page->nowCard()->isVisible());
    EXPECT_FALSE(page->permissionsCard()->isVisible());
    EXPECT_EQ(page->masterSwitch()->accessibleName(), "Enable Tavirel");

    model().setControlTarget(ControlTarget::actions);
    EXPECT_FALSE(page->nowCard()->isVisible());
    model().setControlTarget(ControlTarget::volume);
    EXPECT_TRUE(page->nowCard()->isVisible());

    // A withdrawn permission brings the orange card back between the level card and the mapping.
    rig.privacy->inputMonitoringTrusted = false;
    model().refreshPermissions();
    EXPECT_TRUE(page->permissionsCard()->isVisible());
    EXPECT_EQ(page->permissionsCard()->title(), "Permissions Needed");
    EXPECT_EQ(page->permissionsCard()->systemImage(), "exclamationmark.shield.fill");
    EXPECT_LT(page->nowCard()->y(), page->permissionsCard()->y());
    EXPECT_LT(page->permissionsCard()->y(), page->mappingCard()->y());

    // No touchpad at all, nothing else missing: the card says what is missing, not that a permission is.
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    model().refreshPermissions();
    EXPECT_TRUE(page->permissionsCard()->isVisible());
    EXPECT_EQ(page->permissionsCard()->title(), "No Touchpad Connected");
    rig.privacy->inputMonitoringTrusted = true;
    model().refreshPermissions();
    EXPECT_FALSE(page->permissionsCard()->isVisible());
    EXPECT_EQ(page->permissionsCard()->title(), "Permissions Needed");
    rig.privacy->inputMonitoringTrusted = false;
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::unreadable;

    // The master switch writes the setting; the dot and text follow at once.
    page->masterSwitch()->click();
    EXPECT_FALSE(model().isEnabled());
    EXPECT_EQ(rig.defaults.boolValue("isEnabled"), false);
    EXPECT_EQ(page->statusLabel()->text(), "Off");
    EXPECT_EQ(page->statusLabel()->color(), ZeriColor::secondary());
    model().setIsEnabled(true);
    EXPECT_EQ(page->statusLabel()->text(), "Active");
    EXPECT_EQ(page->statusLabel()->color(), ZeriColor::green().asText());
}

// The two notices of the settings file sit at the top of the cards, each with its own words, and go
// by their OK button; "Not Saved" also goes by itself once a write reaches the disk again.
TEST_F(PopoverTest, TheSettingsNoticesShowUntilDismissedOrMended)
{
    rig.defaults.kept = Defaults::KeptAside { "/home/u/.config/tavirel/com.kestrune.tavirel.json",
        "/home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z", "it is a named pipe, not a regular file",
        "named pipe", { } };
    auto view = makeView();
    MenuBarMainPage* page = view->mainPage();
    EXPECT_FALSE(page->storageCard()->isVisible());
    ASSERT_TRUE(page->keptAsideCard()->isVisible());
    EXPECT_EQ(page->keptAsideCard()->title(), "Settings Reset");
    EXPECT_EQ(page->keptAsideText()->text(), *model().settingsKeptAside());
    EXPECT_LT(page->keptAsideCard()->y(), page->mappingCard()->y());

    rig.defaults.failure = Defaults::WriteProblem { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "No space left on device" };
    page->masterSwitch()->click();
    ASSERT_TRUE(page->storageCard()->isVisible());
    EXPECT_EQ(page->storageCard()->title(), "Not Saved");
    EXPECT_TRUE(page->storageText()->text().contains("(No space left on device)"));
    rig.defaults.failure.reset();
    page->masterSwitch()->click();
    EXPECT_FALSE(page->storageCard()->isVisible()) << "the write worked again";

    click(page->keptAsideDismissButton(), QRectF(page->keptAsideDismissButton()->rect()).center());
    EXPECT_FALSE(page->keptAsideCard()->isVisible());
    EXPECT_FALSE(model().settingsKeptAside());
}

// Settings that are not the person's own: "Not Saved" names the command that mends them with the place
// at fault, and its text is the person's to select, with the mouse (a double click takes a word) or
// the keyboard once clicked (Ctrl+A, then Ctrl+C copies it whole), so that a long path is not typed
// again. It is no Tab stop: Tab still goes from control to control.
TEST_F(PopoverTest, NotSavedNamesItsCommandAndItsTextCanBeSelectedAndCopied)
{
    rig.defaults.problem = Defaults::WriteProblem { "/home/u/.config/tavirel/com.kestrune.tavirel.json",
        "its folder /home/u/.config/tavirel has mode 0777, which lets every user write into it", true,
        "To use it, run:\nchmod go-w /home/u/.config/tavirel\nor start Tavirel with XDG_CONFIG_HOME set to a folder of your own." };
    auto view = makeView();
    MenuBarMainPage* page = view->mainPage();
    ASSERT_TRUE(page->storageCard()->isVisible());
    ZeriText* text = page->storageText();
    EXPECT_TRUE(text->text().endsWith(rig.defaults.problem->remedy)) << text->text().toStdString();
    EXPECT_FALSE(ZeriReadingOrder::chain(page).contains(text)) << "no Tab stop";

    view->activateWindow();
    QCoreApplication::processEvents();
    const QPoint word = QPoint(8, text->height() / 2 - text->height() / 4);
    QTest::mouseDClick(text, Qt::LeftButton, Qt::NoModifier, word);
    EXPECT_FALSE(text->selectedText().isEmpty()) << "a double click selects a word";
    EXPECT_TRUE(text->text().contains(text->selectedText()));

    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, word);
    EXPECT_EQ(QApplication::focusWidget(), text) << "a click gives it the keyboard";
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    // A selection names its line ends as paragraph separators.
    EXPECT_EQ(text->selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text->text());
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text->text()) << "copied whole, the command and its path with it";

    // The command stands on a line of its own: a triple click on it takes the command and its line's
    // end, and nothing of the sentence around it (no comma of the sentence glued to the path).
    const QString command = QStringLiteral("chmod go-w /home/u/.config/tavirel");
    QString tripled;
    for (int y = 1; y < text->height() && !tripled.startsWith(command); y += 2) {
        QTest::mouseDClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(8, y));
        QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, QPoint(8, y));
        tripled = text->selectedText();
    }
    EXPECT_EQ(tripled.toStdString(), (command + QChar(QChar::ParagraphSeparator)).toStdString());
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), (command + QLatin1Char('\n')).toStdString());
}

// Statistics kept aside take the same card under their own title.
TEST_F(PopoverTest, StatisticsKeptAsideShowUnderTheirOwnTitle)
{
    rig.defaults.values.setData("usageStats.v1", "not a record");
    const tavirel::test::ExpectedQtWarning logged(QStringLiteral("usage stats"));
    auto view = makeView();
    MenuBarMainPage* page = view->mainPage();
    ASSERT_TRUE(page->keptAsideCard()->isVisible());
    EXPECT_EQ(page->keptAsideCard()->title(), "Statistics Reset");
    EXPECT_EQ(page->keptAsideText()->text(), *model().settingsKeptAside());
    EXPECT_TRUE(page->keptAsideText()->text().startsWith("Tavirel could not read its stored statistics"));
}

// Damaged statistics that could be neither read nor kept aside: a write that reaches the disk with no
// Delete asked for removes nothing, so both notices stay; a Delete All Statistics whose write fails
// leaves them too, since the file still holds them; the next write that reaches the disk, whichever
// setting it is for, carries the removal out, and both go with it: the main page's "Statistics Reset"
// card and the Danger Zone's note, as shown.
TEST_F(PopoverTest, StatisticsNoticesGoOnceTheirRemovalReachesTheDiskByAnyWrite)
{
    rig.defaults.values.setData("usageStats.v1", "not a record");
    rig.defaults.moveRefused = QStringLiteral("no room for a copy");
    const tavirel::test::ExpectedQtWarning logged(QStringLiteral("usage stats"));
    auto view = makeView();
    MenuBarMainPage* page = view->mainPage();
    ASSERT_TRUE(model().statsStore().damageLeftInPlace());
    ASSERT_TRUE(page->keptAsideCard()->isVisible());
    EXPECT_EQ(page->keptAsideCard()->title(), "Statistics Reset");
    auto* settings = view->findChild<SettingsPageView*>();
    ASSERT_NE(settings, nullptr);
    view->setPage(MenuBarPage::settings);
    settle();
    QWidget* note = settings->rowWidget(SettingsRow::damagedStatisticsNote);
    ASSERT_TRUE(note->isVisible());

    auto* overlay = static_cast<ZeriSwitchRow*>(settings->rowWidget(SettingsRow::showOverlaySwitch))->switchControl();
    click(overlay, QRectF(overlay->rect()).center());
    ASSERT_FALSE(model().showOverlay()) << "the setting changed, and its write reached the disk";
    EXPECT_TRUE(note->isVisible()) << "no Delete was asked for";
    EXPECT_TRUE(model().statsStore().damageLeftInPlace());
    EXPECT_TRUE(model().settingsKeptAside());

    rig.defaults.failure = Defaults::WriteProblem { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "No space left on device" };
    const auto deleteAll = [&] {
        auto* button = settings->rowWidget(SettingsRow::deleteButton)->findChild<QAbstractButton*>();
        ASSERT_NE(button, nullptr);
        click(button, QRectF(button->rect()).center());
        ASSERT_NE(settings->resetAlert(), nullptr);
        QAbstractButton* confirm = settings->resetAlert()->buttons()[2];
        ASSERT_EQ(confirm->text(), "Delete Statistics");
        click(confirm, QRectF(confirm->rect()).center());
    };
    deleteAll();
    EXPECT_TRUE(note->isVisible()) << "the file still holds them";
    EXPECT_TRUE(model().settingsKeptAside());

    rig.defaults.failure.reset();
    view->setPage(MenuBarPage::main);
    settle();
    click(page->masterSwitch(), QRectF(page->masterSwitch()->rect()).center());
    ASSERT_FALSE(model().isEnabled()) << "the setting changed, and its write reached the disk";
    EXPECT_FALSE(page->keptAsideCard()->isVisible());
    EXPECT_FALSE(model().settingsKeptAside());
    EXPECT_FALSE(model().statsStore().damageLeftInPlace());
    view->setPage(MenuBarPage::settings);
    settle();
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(note->isHidden());
}

// Damaged statistics that fill the settings file to its bound, so that not even a copy could be kept
// aside: a setting change refused as too large says "Not Saved" naming them as the "Statistics Reset"
// card does, with Delete All Statistics as the way out.
TEST_F(PopoverTest, NotSavedNearTheBoundNamesTheDamagedStatisticsAndTheWayOut)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("suite.json");
    {
        const QByteArray head = R"({"usageStats.v1":{"data":")";
        const QByteArray tail = R"("}})";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(head + QByteArray(FileDefaults::largestFileRead - head.size() - tail.size(), 'a') + tail);
    }
    FileDefaults settings("suite", rig.clock, folder.path());
    rig.settings = &settings;
    const auto modelGoesFirst = qScopeGuard([this] { rig.model.reset(); }); // it uses the settings to its end
    const tavirel::test::ExpectedQtWarning damage(QStringLiteral("usage stats"));
    const tavirel::test::ExpectedQtWarning refused(QStringLiteral("Cannot write settings file"));
    auto view = makeView();
    MenuBarMainPage* page = view->mainPage();
    ASSERT_TRUE(model().statsStore().damageLeftInPlace());
    ASSERT_TRUE(page->keptAsideCard()->isVisible());
    EXPECT_EQ(page->keptAsideCard()->title(), "Statistics Reset");
    EXPECT_TRUE(page->keptAsideText()->text().contains("most of it is the damaged statistics ("))
        << page->keptAsideText()->text().toStdString();
    EXPECT_TRUE(page->keptAsideText()->text().contains("Delete All Statistics\u2026")) << page->keptAsideText()->text().toStdString();

    click(page->masterSwitch(), QRectF(page->masterSwitch()->rect()).center());
    ASSERT_TRUE(page->storageCard()->isVisible());
    EXPECT_EQ(page->storageCard()->title(), "Not Saved");
    EXPECT_EQ(page->storageText()->text().toStdString(),
        QStringLiteral("Tavirel could not save its settings and statistics to %1 (the settings would take more than 1 MB, more "
                       "than Tavirel reads back at start; most of it is the damaged statistics (1024 KB), which Delete All "
                       "Statistics\u2026 in the settings removes). What changed is kept while Tavirel runs, and the next write "
                       "that succeeds saves it: at the next change, or when Tavirel quits.")
            .arg(path)
            .toStdString());
}

TEST_F(PopoverTest, RendersEveryPage)
{
    appearance.setLiquidGlassEnabled(false);
    auto view = makeView();
    for (const P page : allCases<P>()) {
        view->setPage(page);
        settle();
        const QImage image = renderOver(view.get(), QColor(40, 40, 44));
        EXPECT_EQ(image.size(), QSize(460, 716));
        // The page's header sits at the top: something is drawn in the first 80 points.
        bool drawn = false;
        for (int x = 18; x < 442 && !drawn; ++x)
            for (int y = 18; y < 80 && !drawn; ++y)
                drawn = QColor(image.pixel(x, y)) != view->palette().color(QPalette::Window);
        EXPECT_TRUE(drawn) << storedName(page);
        save(image, QStringLiteral("popover-%1").arg(QLatin1String(storedName(page).data())));
    }
}

TEST(MenuBarPageTransition, TheHeaderFrameMovesFromTheLeavingHeaderToTheComingOne)
{
    const QRectF mainHeader(22, 20, 416, 38);
    const QRectF subHeader(18, 18, 424, 44);
    EXPECT_EQ(MenuBarPageTransition::headerFrame(mainHeader, subHeader, 0), mainHeader);
    EXPECT_EQ(MenuBarPageTransition::headerFrame(mainHeader, subHeader, 1), subHeader);
    EXPECT_EQ(MenuBarPageTransition::headerFrame(mainHeader, subHeader, 0.5), QRectF(20, 19, 420, 41));
}

TEST_F(PopoverTest, TheHeaderMorphsBetweenPagesWhileThePagesSlide)
{
    auto view = makeView();
    QWidget* mainHeader = view->headerOf(P::main);
    const QRectF from(mainHeader->mapTo(view.get(), QPoint(0, 0)), QSizeF(mainHeader->size()));
    EXPECT_FALSE(view->shownHeaderFrame());

    view->setPage(P::settings);
    QWidget* settingsHeader = view->headerOf(P::settings);
    ASSERT_TRUE(view->shownHeaderFrame());
    EXPECT_EQ(*view->shownHeaderFrame(), from) << "the morph starts where the leaving header stood";
    EXPECT_FALSE(settingsHeader->isVisible()) << "the coming header shows only through the morph";
    scheduler.advance(0.08);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view->shownHeaderFrame());
    const QRectF mid = *view->shownHeaderFrame();
    EXPECT_GT(mid.height(), from.height());
    EXPECT_LT(std::abs(mid.left() - from.left()), 10) << "the header stays in place while the page slides";
    EXPECT_GT(view->pageWidget(P::settings)->x(), 40);
    // Something is drawn where the header morphs, over the sliding page.
    const QImage image = renderOver(view.get(), QColor(40, 40, 44));
    bool drawn = false;
    for (int x = int(mid.left()); x < int(mid.right()) && !drawn; ++x)
        drawn = QColor(image.pixel(x, int(mid.center().y()))) != QColor(40, 40, 44);
    EXPECT_TRUE(drawn);

    settle();
    EXPECT_FALSE(view->shownHeaderFrame());
    EXPECT_TRUE(settingsHeader->isVisible());
    const QRectF to(settingsHeader->mapTo(view.get(), QPoint(0, 0)), QSizeF(settingsHeader->size()));
    EXPECT_NEAR(mid.top(), (from.top() + to.top()) / 2, std::abs(to.top() - from.top()) / 2 + 0.5);
}

TEST_F(PopoverTest, GlassScrollBodiesLetThePopoverSurfaceShowBetweenTheCards)
{
    auto view = makeView(nullptr, P::settings, true);
    settle();
    const QImage image = render(view.get());
    const QList<ZeriCard*> cards = view->pageWidget(P::settings)->findChildren<ZeriCard*>();
    ASSERT_GE(cards.size(), 2);
    // The gap between the first two cards, where only the popover's own surface may show.
    const QPoint gap = cards[0]->mapTo(view.get(), QPoint(cards[0]->width() / 2, cards[0]->height() + 5));
    EXPECT_EQ(qAlpha(image.pixel(gap)), 0);
}

// A first start on a desktop that can synthesise input: the default settings, the touchpad not yet
// readable (the permissions card asks for Input Monitoring).
TEST_F(PopoverTest, TheMainPageFitsWithoutAScrollBarAtTheDefaultsAndItsSectionsShareTheirEdges)
{
    rig.privacy->accessibilityTrusted = true;
    rig.privacy->inputMonitoringTrusted = false;
    auto view = makeView();
    ASSERT_TRUE(view->mainPage()->permissionsCard()->isVisible());
    auto* area = view->mainPage()->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the content is " << area->widget()->height() << " high in "
                                                         << area->viewport()->height();
    EXPECT_LE(area->verticalScrollBar()->maximum(), 12) << "at most the sensitivity row's padding is out of sight";
    // The mapping card's heading and rows span what the cards span, and the header row above.
    const auto leftOf = [&](QWidget* w) { return w->mapTo(view.get(), QPoint(0, 0)).x(); };
    const auto rightOf = [&](QWidget* w) { return w->mapTo(view.get(), QPoint(w->width(), 0)).x(); };
    ZeriMappingCard* mapping = view->mainPage()->mappingCard();
    QWidget* card = view->mainPage()->permissionsCard();
    auto* heading = mapping->findChild<ZeriText*>();
    ASSERT_NE(heading, nullptr);
    ASSERT_EQ(heading->text(), "Gesture Mapping");
    EXPECT_EQ(leftOf(heading), leftOf(card));
    EXPECT_EQ(leftOf(mapping), leftOf(card));
    EXPECT_EQ(rightOf(mapping), rightOf(card));
    EXPECT_EQ(rightOf(card), rightOf(view->mainPage()->header()));
    EXPECT_EQ(rightOf(mapping->modifierSwitch()) + 2, rightOf(card)) << "the rows keep their 2-point padding";
}

TEST_F(PopoverTest, EscapeClosesAnOpenMenuFirstThenThePopup)
{
    auto view = makeView();
    StatusPopover popover(view.get());
    popover.show();
    QCoreApplication::processEvents();
    int closes = 0;
    QObject::connect(&popover, &StatusPopover::closed, [&] { ++closes; });
    ChoiceMenu* menu = view->mainPage()->mappingCard()->targetMenu();
    menu->showPopup();
    ASSERT_TRUE(menu->view()->isVisible());
    pressKey(&popover, Qt::Key_Escape);
    EXPECT_FALSE(menu->view()->isVisible());
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(closes, 0);
    pressKey(&popover, Qt::Key_Escape);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(closes, 1);
    popover.layout()->removeWidget(view.get());
    view->setParent(nullptr);
}

// On a short screen the popup is shorter: every page keeps its header (and the main page its footer)
// whole in the window, its body scrolling between them, and each Tab brings the control it reaches
// wholly into view, the footer's More among them, so that Space and Return may press it.
TEST_F(PopoverTest, AShortPopupKeepsEachPagesHeaderAndFooterInSightAndTabScrollsItsBody)
{
    model().setThreeFingerAction(ThreeFingerAction::customShortcut);
    auto view = makeContent();
    StatusPopover popover(view.get());
    const auto release = qScopeGuard([&] {
        popover.layout()->removeWidget(view.get());
        view->setParent(nullptr);
    });
    const int least = popover.minimumHeight();
    EXPECT_GT(least, 200);
    EXPECT_LT(least, 400);
    popover.show();
    popover.activateWindow();
    QCoreApplication::processEvents();
    const auto whole = [](QWidget* w) { return ZeriFocusRing::visiblePart(w) == QRegion(w->rect()); };
    const auto describe = [](QWidget* w) {
        return std::string(w->metaObject()->className()) + " " + w->accessibleName().toStdString();
    };
    for (const int height : { least, 574 }) {
        popover.fitHeight(height);
        QCoreApplication::processEvents();
        ASSERT_EQ(view->height(), height);
        for (const P page : { P::main, P::settings, P::about, P::stats, P::shortcuts }) {
            view->setPage(page);
            settle();
            QWidget* root = view->pageWidget(page);
            layOut(root);
            const std::string where = std::string(storedName(page)) + " at " + std::to_string(height);
            EXPECT_TRUE(whole(view->headerOf(page))) << where;
            auto* body = root->findChild<QScrollArea*>();
            ASSERT_NE(body, nullptr) << where;
            EXPECT_GE(body->viewport()->height(), std::min(body->widget()->height(), CappedScrollArea::minimumBodyHeight))
                << where;
            if (page == P::main) {
                auto* footer = root->findChild<PopoverFooterView*>();
                ASSERT_NE(footer, nullptr);
                EXPECT_TRUE(whole(footer)) << where;
                EXPECT_GE(footer->mapTo(root, QPoint(0, 0)).y(), body->mapTo(root, QPoint(0, body->height())).y()) << where;
                EXPECT_GT(body->widget()->height(), body->viewport()->height()) << where << ": the cards scroll";
            }
            // Tab from the page's start through every stop.
            view->setFocus(Qt::OtherFocusReason);
            const QList<QWidget*> chain = ZeriReadingOrder::chain(root);
            ASSERT_FALSE(chain.isEmpty()) << where;
            for (int i = 0; i < chain.size(); ++i) {
                pressKey(view.get(), Qt::Key_Tab);
                QWidget* focused = QApplication::focusWidget();
                ASSERT_EQ(focused, chain[i]) << where << " " << i;
                EXPECT_TRUE(whole(focused)) << where << ": Tab leaves " << describe(focused) << " partly out of sight";
            }
            // And back from the start to the end: on the main page the footer's More.
            view->setFocus(Qt::OtherFocusReason);
            pressKey(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), chain.back()) << where;
            EXPECT_TRUE(whole(chain.back())) << where;
        }
        view->setPage(P::main);
        settle();
    }
}

namespace {

// The controls a person can use on a page, found by their kind rather than by how they take the
// focus: every one of them must be a stop of the Tab walk.
QList<QWidget*> usableControls(QWidget* page)
{
    QList<QWidget*> found;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<ZeriSlider*>(w)
            || (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget()));
        // (A symbol drawn on a button's shape but taking no input is not a control.)
        if (control && w->isVisibleTo(page) && w->isEnabled() && !w->testAttribute(Qt::WA_TransparentForMouseEvents))
            found << w;
    }
    return found;
}

} // namespace

TEST_F(PopoverTest, TabWalksEachPageInReadingOrderWithAFocusRing)
{
    model().setThreeFingerAction(ThreeFingerAction::customShortcut);
    auto view = makeView();
    view->activateWindow();
    QCoreApplication::processEvents();
    for (const P page : { P::main, P::settings }) {
        view->setPage(page);
        settle();
        QWidget* root = view->pageWidget(page);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        const QList<QWidget*> chain = ZeriReadingOrder::chain(root);
        ASSERT_GT(chain.size(), 4) << storedName(page);
        std::vector<QPointF> centres;
        for (QWidget* w : chain)
            centres.push_back(QRectF(w->mapTo(root, QPoint(0, 0)), QSizeF(w->size())).center());
        QList<QWidget*> visited;
        for (int i = 0; i < chain.size(); ++i) {
            pressKey(view.get(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            visited << focused;
            // The ring surrounds the focused control.
            ASSERT_EQ(ZeriKeyboardRule::ringedWidget(), focused) << storedName(page) << " " << i;
            const QWidget* ring = ZeriKeyboardRule::shownRing();
            const QRect ringArea(ring->mapTo(ring->window(), QPoint(0, 0)), ring->size());
            const QRect controlArea(focused->mapTo(focused->window(), QPoint(0, 0)), focused->size());
            EXPECT_TRUE(ringArea.contains(controlArea.intersected(ring->window()->rect())));
            EXPECT_GT(ringArea.width(), controlArea.width());
        }
        EXPECT_EQ(visited, chain) << storedName(page);
        for (QWidget* control : usableControls(root))
            EXPECT_TRUE(visited.contains(control)) << storedName(page) << ": Tab never reaches "
                                                   << control->metaObject()->className() << " "
                                                   << control->accessibleName().toStdString();
        // Reading order: each stop is below the one before, or on its row further right.
        for (int i = 1; i < chain.size(); ++i) {
            const QPointF a = centres[size_t(i - 1)];
            const QPointF b = centres[size_t(i)];
            EXPECT_GE(b.y(), a.y() - 10) << storedName(page) << " " << i;
            if (std::abs(b.y() - a.y()) < 1) {
                EXPECT_GT(b.x(), a.x()) << storedName(page) << " " << i;
            }
        }
        // Shift+Tab goes back.
        pressKey(view.get(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), chain[chain.size() - 2]);
    }
    // A click takes the ring away.
    QFocusEvent clicked(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(view->pageWidget(P::settings), &clicked);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr);
}

// Clicks alone never bring up the ring, also where a page switch moves the focus; a page opened
// from the keyboard shows where the focus landed.
TEST_F(PopoverTest, OnlyTheKeyboardBringsUpTheFocusRing)
{
    auto view = makeView();
    view->activateWindow();
    QCoreApplication::processEvents();
    auto* footer = view->mainPage()->findChild<PopoverFooterView*>();
    ASSERT_NE(footer, nullptr);
    const auto clickOn = [&](QWidget* control) {
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        settle();
    };
    const auto ringedName = [] {
        QWidget* ringed = ZeriKeyboardRule::ringedWidget();
        return ringed ? ringed->accessibleName().toStdString() + " " + ringed->metaObject()->className() : std::string();
    };

    clickOn(footer->settingsButton());
    ASSERT_EQ(view->shownPage(), P::settings);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << ringedName();
    clickOn(static_cast<SubPageFrame*>(view->pageWidget(P::settings))->backButton());
    ASSERT_EQ(view->shownPage(), P::main);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << ringedName();
    // The main page opened by a click starts its reading order afresh: the focus on its first control,
    // unringed, where the first Tab rings it.
    const QList<QWidget*> chain = ZeriReadingOrder::chain(view->pageWidget(P::main));
    ASSERT_FALSE(chain.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), chain.constFirst());
    EXPECT_EQ(ZeriKeyboardRule::placedFocus(), chain.constFirst());
    pressKey(view.get(), Qt::Key_Tab);
    EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), chain.constFirst()) << ringedName();

    // Tab around to Settings and press Space: the focus starts on the settings page, ringed.
    for (int i = 0; i < chain.size() && QApplication::focusWidget() != footer->settingsButton(); ++i)
        pressKey(view.get(), Qt::Key_Tab);
    ASSERT_EQ(ZeriKeyboardRule::ringedWidget(), footer->settingsButton());
    pressKey(view.get(), Qt::Key_Space);
    settle();
    ASSERT_EQ(view->shownPage(), P::settings);
    QWidget* landed = QApplication::focusWidget();
    ASSERT_NE(landed, nullptr);
    EXPECT_TRUE(view->pageWidget(P::settings)->isAncestorOf(landed));
    EXPECT_EQ(landed, ZeriReadingOrder::chain(view->pageWidget(P::settings)).value(0));
    EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), landed);
}

