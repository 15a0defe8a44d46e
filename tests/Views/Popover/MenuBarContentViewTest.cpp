#include "PopoverTestRig.h"

#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/MenuBarPageTransition.h"
#include "Views/Popover/OpenInWindowButton.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/SubPageFrame.h"
#include "Views/Popover/ZeriMappingCard.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriHoverButton.h"

using namespace tavirel;
using tavirel::test::PopoverTest;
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
    EXPECT_EQ(page->statusLabel()->color(), ZeriColor::green());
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
