// The keyboard as a person uses it on the X display, over every window of the program: the popup
// (in its own frameless window), the tour (full screen), the Stats window and both kinds of permission
// help panel (the Settings page's, and the one behind the Grant buttons). Each row starts one surface, plays a short sequence of keys and clicks, and says what must be
// on screen after it: a ring around the control that has the focus (counted in screen pixels), a list
// open, a page shown, a value stored, a window open or gone.

#include "PopoverTestRig.h"
#include "../Onboarding/OnboardingTestSupport.h"

#include "Core/OnboardingStep.h"
#include "Platform/Session/LinuxPrivacyAccess.h"
#include "Platform/Session/LinuxPrivacyGuide.h"
#include "Views/Kit/ZeriFocusRing.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "Views/Onboarding/VolumeOnboardingStep.h"
#include "Views/Onboarding/WelcomeOnboardingStep.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/NowCardView.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Popover/SubPageFrame.h"
#include "Views/Popover/ZeriMappingCard.h"
#include "Views/Stats/StatsView.h"
#include "Views/Stats/StatsWindow.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"
#include "support/RingPixels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <functional>
#include <vector>

namespace tavirel::test {
namespace {

enum class TableSurface { popup, tour, statsWindow };

class KeyboardTableX11 : public PopoverTest {
public:
    using PopoverTest::model;

    void TearDown() override
    {
        closeAll();
        PopoverTest::TearDown();
    }

    void closeAll()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != popover.get() && window != tourWindow.get() && window != statsWindow.get())
                window->close();
        if (terminal)
            terminal->close();
        terminal.reset();
        if (guide)
            guide->closePanel();
        if (tourWindow && tour) {
            tourWindow->layout()->removeWidget(tour.get());
            tour->setParent(nullptr);
        }
        tour.reset();
        tourWindow.reset();
        popover.reset();
        statsWindow.reset();
        QCoreApplication::processEvents();
    }

    // The popup on `page`, beside the tray as the program places it, active.
    void openPopup(MenuBarPage page)
    {
        navigation = std::make_unique<MenuBarNavigationState>(page);
        auto content = makeContent(navigation.get());
        content_ = content.get();
        popover = std::make_unique<StatusPopover>(content.release());
        popover->presentAt(QPoint(900, 30));
        waitActive(popover.get());
        settle();
    }

    // The tour, full screen, on `step`.
    void openTour(OnboardingStep step)
    {
        setenv("TAVIREL_ONBOARDING_STEP", QByteArray::number(rawValue(step)).constData(), 1);
        OnboardingView::Callbacks callbacks;
        callbacks.onFinish = [this] { ++toursFinished; };
        tour = std::make_unique<OnboardingView>(model(), presentation, rig.notifications, haptics, builtPictures(),
                                                std::move(callbacks));
        tourWindow = std::make_unique<OnboardingWindow>();
        tourWindow->setContent(tour.get());
        tourWindow->setGeometry(QGuiApplication::primaryScreen()->geometry());
        tourWindow->show();
        tourWindow->activateWindow();
        waitActive(tourWindow.get());
        settle();
        unsetenv("TAVIREL_ONBOARDING_STEP");
    }

    // The Stats window as the program makes it: the statistics with their header in a scroll view.
    void openStatsWindow()
    {
        statsWindow = std::make_unique<StatsWindow>(model().statsStore(), rig.clock, appearance);
        statsWindow->move(200, 100);
        statsWindow->show();
        statsWindow->activateWindow();
        waitActive(statsWindow.get());
        settle();
    }

    void waitActive(QWidget* window)
    {
        ASSERT_TRUE(pollUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed() && window->isActiveWindow(); }))
            << "needs the Xvfb display that scripts/test starts";
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            scheduler.advance(2.0);
        }
        QCoreApplication::processEvents();
    }

    // A key as a person presses it: it goes to the active window (an open list first).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* active = QApplication::activeWindow();
        ASSERT_NE(active, nullptr) << "no window of ours takes the keys";
        pressKey(active, key, modifiers);
        settle();
    }

    void clickOn(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        if (tour && tour->viewCentreOf(control) != QPoint())
            click(tour->viewport(), tour->viewCentreOf(control));
        else
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        settle();
    }

    // Where `control` shows on the screen, also inside the tour's scaled scene.
    static QRect onScreen(const QWidget* control)
    {
        const QWidget* top = control->window();
        if (const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget(); proxy && proxy->scene()
            && !proxy->scene()->views().isEmpty()) {
            QGraphicsView* view = proxy->scene()->views().constFirst();
            const QRectF inTop(control->mapTo(top, QPoint(0, 0)), QSizeF(control->size()));
            const QRect inView = view->mapFromScene(proxy->mapToScene(inTop)).boundingRect();
            return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
        }
        return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }

    // The ring around `control` once every window has painted what it shows now.
    static int ringPixelsAround(const QWidget* control)
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->repaint();
        QCoreApplication::processEvents();
        return test::ringPixelsAround(onScreen(control));
    }

    // The control that has the keyboard focus in the active window (in the tour: in its page).
    QWidget* focused() const
    {
        QWidget* widget = QApplication::focusWidget();
        if (tour && widget == tour.get() && tour->currentPage())
            return tour->currentPage()->focusWidget();
        return widget;
    }

    void expectRingAround(QWidget* control)
    {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(focused(), control) << "the focus is elsewhere: " << describe(focused());
        EXPECT_EQ(ZeriFocusRing::ringedWidget(), control) << "ringed: " << describe(ZeriFocusRing::ringedWidget());
        EXPECT_GT(ringPixelsAround(control), 40) << "no ring on screen around " << describe(control);
    }

    void expectNoRingOnFocus()
    {
        QWidget* control = focused();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr) << "ringed: " << describe(ZeriFocusRing::ringedWidget());
        EXPECT_EQ(ringPixelsAround(control), 0) << "a ring on screen around " << describe(control);
    }

    static std::string describe(const QWidget* widget)
    {
        if (!widget)
            return "nothing";
        const QString name = widget->accessibleName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                : widget->accessibleName();
        return name.toStdString();
    }

    // Controls by what a person reads.
    PopoverFooterView* footer() const { return content_->mainPage()->findChild<PopoverFooterView*>(); }
    QWidget* backOf(MenuBarPage page) const { return static_cast<SubPageFrame*>(content_->pageWidget(page))->backButton(); }
    QAbstractButton* buttonTitled(const QString& title) const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* button : window->findChildren<QAbstractButton*>())
                if (button->isVisible() && (button->text() == title || button->accessibleName() == title))
                    return button;
        return nullptr;
    }
    QComboBox* rotatePicker() const { return content_->mainPage()->findChild<ZeriMappingCard*>()->findChild<QComboBox*>(); }
    template <typename Page>
    Page* tourPage() const
    {
        return tour ? qobject_cast<Page*>(tour->currentPage()) : nullptr;
    }
    static QWidget* chosen(ZeriGlassSegmentedPicker* picker)
    {
        const auto index = ZeriGlassSegmentedPicker::selectedIndex(picker->segments(), picker->selection());
        return index ? picker->segmentButton(*index) : nullptr;
    }
    // The Settings page's help panel (titled by the permission alone), and how many show.
    QList<QWidget*> helpPanels() const
    {
        QList<QWidget*> panels;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QStringLiteral("Touchpad Access"))
                panels << window;
        return panels;
    }
    QWidget* helpPanel() const { return helpPanels().isEmpty() ? nullptr : helpPanels().constFirst(); }
    // The Grant buttons' panel.
    QWidget* grantPanel() const { return guide && guide->panel() && guide->panel()->isVisible() ? guide->panel() : nullptr; }

    // Another program's window (a terminal) taking the activation, as a click there does.
    void activateTerminal()
    {
        terminal = std::make_unique<QWidget>(nullptr, Qt::Window);
        terminal->setWindowTitle(QStringLiteral("terminal"));
        terminal->setGeometry(40, 500, 300, 200);
        terminal->show();
        terminal->activateWindow();
        waitActive(terminal.get());
        settle();
    }

    // Whether every corner of the ring around `control` lies inside its window, where it shows.
    static bool ringFitsInWindow(const QWidget* control)
    {
        const int margin = int(std::ceil(ZeriFocusRing::outset + ZeriFocusRing::lineWidth));
        const QWidget* window = control->window();
        return window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-margin, -margin, margin, margin));
    }

    MenuBarContentView* content_ = nullptr;
    std::unique_ptr<MenuBarNavigationState> navigation;
    std::unique_ptr<StatusPopover> popover;
    OnboardingPresentationState presentation;
    RecordingHapticPerformer haptics;
    std::unique_ptr<OnboardingView> tour;
    std::unique_ptr<OnboardingWindow> tourWindow;
    std::unique_ptr<QWidget> statsWindow;
    std::unique_ptr<QWidget> terminal;
    std::unique_ptr<LinuxPrivacyGuide> guide;
    int toursFinished = 0;
};

struct TableStart {
    TableSurface surface;
    MenuBarPage page = MenuBarPage::main;
    OnboardingStep step = OnboardingStep::welcome;
};

// One input: a key (with its modifiers), Tab until a control has the focus, or a click on a control.
struct TableInput {
    enum Kind { key, tabTo, click } kind;
    Qt::Key keyCode = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    std::function<QWidget*(KeyboardTableX11&)> control = { };
};

TableInput keyPress(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return { TableInput::key, code, modifiers };
}
TableInput tabUntil(std::function<QWidget*(KeyboardTableX11&)> control)
{
    return { TableInput::tabTo, Qt::Key_Tab, Qt::NoModifier, std::move(control) };
}
TableInput clickOnControl(std::function<QWidget*(KeyboardTableX11&)> control)
{
    return { TableInput::click, Qt::Key_unknown, Qt::NoModifier, std::move(control) };
}

struct TableRow {
    const char* name;
    TableStart start;
    std::vector<TableInput> inputs;
    std::function<void(KeyboardTableX11&)> onScreen;
};

TEST_F(KeyboardTableX11, EachKeySequenceLeavesWhatAPersonExpectsOnScreen)
{
    using T = KeyboardTableX11;
    // Every permission missing and no touchpad: the help panel is the real one, as the program shows it.
    // A touchpad this user cannot read: the main page offers "Grant Touchpad Access", whose panel the
    // program's own guide opens.
    LinuxPrivacyAccess::Probes probes;
    probes.touchpadNodes = [] { return QStringList { QStringLiteral("/dev/input/event-tavirel-test") }; };
    probes.isReadable = [](const QString&) { return false; };
    probes.canSynthesize = [] { return true; };
    probes.isTouchpadRuleInstalled = [] { return false; };
    auto access = std::make_shared<LinuxPrivacyAccess>(probes);
    rig.privacyAccess = access;
    guide = std::make_unique<LinuxPrivacyGuide>(*access);
    permissionFlow.onStart = [this](PermissionPane pane, const QRectF& source) { guide->authorize(pane, source); };
    const auto grantButton = [](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Grant Touchpad Access")); };
    const auto openHelpButton = [](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Open Permission Help")); };

    const TableStart popupMain { TableSurface::popup, MenuBarPage::main };
    const std::vector<TableRow> rows = {
        // The popup.
        { "Tab rings the popup's next control", popupMain, { keyPress(Qt::Key_Tab) },
          [](T& t) { t.expectRingAround(t.focused()); } },
        { "Return presses the focused footer button", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->settingsButton(); }), keyPress(Qt::Key_Return) },
          [](T& t) {
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::settings);
              t.expectRingAround(t.backOf(MenuBarPage::settings));
          } },
        { "keypad Enter presses the focused footer button", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->statsButton(); }), keyPress(Qt::Key_Enter, Qt::KeypadModifier) },
          [](T& t) { EXPECT_EQ(t.content_->shownPage(), MenuBarPage::stats); } },
        { "a click after Tabs leaves no ring on the page it opens", popupMain,
          { keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return t.footer()->settingsButton(); }) },
          [](T& t) {
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::settings);
              t.expectNoRingOnFocus();
          } },
        { "a click on Back after Tabs leaves no ring on the main page", { TableSurface::popup, MenuBarPage::settings },
          { keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return t.backOf(MenuBarPage::settings); }) },
          [](T& t) {
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
              t.expectNoRingOnFocus();
          } },
        { "a click-left focus does not take Return in the popup", popupMain,
          { clickOnControl([](T& t) -> QWidget* { return t.footer()->settingsButton(); }), keyPress(Qt::Key_Return) },
          [](T& t) { EXPECT_EQ(t.content_->shownPage(), MenuBarPage::settings) << "Return went back from an unringed Back"; } },
        { "Back by key gives the focus back to Settings, ringed", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->settingsButton(); }), keyPress(Qt::Key_Return), keyPress(Qt::Key_Space) },
          [](T& t) {
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
              t.expectRingAround(t.footer()->settingsButton());
          } },
        { "Back by click from About gives the focus back to the menu button, unringed", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->moreButton(); }), keyPress(Qt::Key_Space), keyPress(Qt::Key_Down),
            keyPress(Qt::Key_Return), clickOnControl([](T& t) -> QWidget* { return t.backOf(MenuBarPage::about); }) },
          [](T& t) {
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
              EXPECT_EQ(t.focused(), t.footer()->moreButton()) << "the focus is on " << describe(t.focused());
              t.expectNoRingOnFocus();
          } },
        { "Tab on About rings its Back, Space goes back", { TableSurface::popup, MenuBarPage::about },
          { keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab) },
          [](T& t) {
              t.expectRingAround(t.backOf(MenuBarPage::about));
              t.press(Qt::Key_Space, Qt::NoModifier);
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
          } },
        { "the Rotate list opens with Space, chooses with Return and opens again", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.rotatePicker(); }), keyPress(Qt::Key_Space), keyPress(Qt::Key_Down), keyPress(Qt::Key_Return),
            keyPress(Qt::Key_Down, Qt::AltModifier) },
          [](T& t) {
              EXPECT_TRUE(t.rotatePicker()->view()->isVisible());
              t.press(Qt::Key_Escape, Qt::NoModifier);
              EXPECT_FALSE(t.rotatePicker()->view()->isVisible());
              EXPECT_TRUE(t.popover->isVisible()) << "Escape closed the list only";
          } },
        { "the permission help opened by keys stays over the popup and Escape returns there",
          { TableSurface::popup, MenuBarPage::settings },
          { tabUntil([](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Open Permission Help")); }), keyPress(Qt::Key_Space) },
          [](T& t) {
              QWidget* help = t.helpPanel();
              ASSERT_NE(help, nullptr) << "the help panel opened";
              EXPECT_TRUE(pollUntil([&] { return help->isActiveWindow(); })) << "the help panel takes the keys";
              EXPECT_TRUE(t.popover->isVisible());
              EXPECT_TRUE(t.popover->ownsPoint(help->geometry().center())) << "a click on the panel is the popup's own";
              t.press(Qt::Key_Escape, Qt::NoModifier);
              EXPECT_EQ(t.helpPanel(), nullptr) << "Escape closed the help panel";
              ASSERT_TRUE(t.popover->isVisible()) << "and not the popup";
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); })) << "the popup is active again";
              t.settle();
              t.expectRingAround(t.buttonTitled(QStringLiteral("Open Permission Help")));
          } },
        { "the permission help's Close button returns to the popup, which takes the keys again",
          { TableSurface::popup, MenuBarPage::settings }, { clickOnControl(openHelpButton) },
          [](T& t) {
              ASSERT_NE(t.helpPanel(), nullptr);
              t.clickOn(t.buttonTitled(QStringLiteral("&Close")) ? t.buttonTitled(QStringLiteral("&Close"))
                                                                 : t.buttonTitled(QStringLiteral("Close")));
              EXPECT_EQ(t.helpPanel(), nullptr);
              EXPECT_TRUE(t.popover->isVisible());
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); }));
              t.press(Qt::Key_Tab, Qt::NoModifier);
              t.expectRingAround(t.focused());
          } },
        { "the permission help asked for twice is one panel, and a terminal closes the popup, not the panel",
          { TableSurface::popup, MenuBarPage::settings }, { clickOnControl(openHelpButton) },
          [openHelpButton](T& t) {
              QPointer<QWidget> help = t.helpPanel();
              ASSERT_NE(help, nullptr);
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              t.clickOn(openHelpButton(t));
              EXPECT_EQ(t.helpPanels().size(), 1) << "a second panel over the first";
              EXPECT_EQ(t.helpPanel(), help.data());
              EXPECT_TRUE(pollUntil([&] { return help && help->isActiveWindow(); })) << "the open panel comes to the front";
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              t.activateTerminal();
              EXPECT_FALSE(t.popover->isVisible()) << "a click in the terminal closes the popup";
              EXPECT_TRUE(help && help->isVisible()) << "and leaves the panel up beside it";
          } },
        { "the Grant panel asked for again by keys is raised, and Escape returns to the popup's keys", popupMain,
          { tabUntil(grantButton), keyPress(Qt::Key_Space) },
          [grantButton](T& t) {
              QPointer<QWidget> panel = t.grantPanel();
              ASSERT_NE(panel, nullptr) << "the Grant button's panel opened";
              EXPECT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              t.settle();
              t.expectRingAround(grantButton(t));
              t.press(Qt::Key_Space, Qt::NoModifier);
              EXPECT_EQ(t.grantPanel(), panel.data()) << "the open panel, not a new one";
              EXPECT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.press(Qt::Key_Escape, Qt::NoModifier);
              EXPECT_EQ(t.grantPanel(), nullptr) << "Escape closed the panel";
              ASSERT_TRUE(t.popover->isVisible()) << "and not the popup";
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); }));
              t.settle();
              t.expectRingAround(grantButton(t));
              t.press(Qt::Key_Tab, Qt::NoModifier);
              EXPECT_NE(t.focused(), grantButton(t));
              t.expectRingAround(t.focused());
          } },
        // The tour.
        { "Return, Return from the welcome page stays on step 2", { TableSurface::tour, MenuBarPage::main, OnboardingStep::welcome },
          { keyPress(Qt::Key_Return), keyPress(Qt::Key_Return) },
          [](T& t) {
              EXPECT_NE(t.tourPage<VolumeOnboardingStep>(), nullptr) << "Return went back";
              EXPECT_EQ(t.tour->step(), OnboardingStep::volume);
              EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr) << "Continue waits for the practice: nothing ringed";
          } },
        { "Tab to Skip Tour, Return, Return finishes the tour with Launch at login still off",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::welcome },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<WelcomeOnboardingStep>()->skipButton(); }), keyPress(Qt::Key_Return),
            keyPress(Qt::Key_Return) },
          [](T& t) {
              EXPECT_EQ(t.toursFinished, 1);
              EXPECT_FALSE(t.model().launchAtLogin());
          } },
        { "Back by key to the welcome page rings Get Started, and Return goes on from there",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::volume },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<VolumeOnboardingStep>()->navigation()->backButton(); }),
            keyPress(Qt::Key_Return) },
          [](T& t) {
              auto* welcome = t.tourPage<WelcomeOnboardingStep>();
              ASSERT_NE(welcome, nullptr);
              t.expectRingAround(welcome->getStartedButton());
              t.press(Qt::Key_Return, Qt::NoModifier);
              EXPECT_EQ(t.tour->step(), OnboardingStep::volume);
          } },
        { "a click-left focus does not take Return in the tour", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { clickOnControl([](T& t) -> QWidget* { return t.tourPage<ThreeFingerOnboardingStep>()->actionPicker(); }),
            clickOnControl([](T& t) -> QWidget* { return t.tourPage<ThreeFingerOnboardingStep>()->actionPicker(); }),
            keyPress(Qt::Key_Return) },
          [](T& t) {
              ASSERT_NE(t.tourPage<ThreeFingerOnboardingStep>(), nullptr);
              EXPECT_FALSE(t.tourPage<ThreeFingerOnboardingStep>()->actionPicker()->view()->isVisible())
                  << "Return opened the list the focus was left on by a click";
          } },
        { "the tour's Action list opens again after a choice", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<ThreeFingerOnboardingStep>()->actionPicker(); }), keyPress(Qt::Key_Space),
            keyPress(Qt::Key_Down), keyPress(Qt::Key_Return) },
          [](T& t) {
              QComboBox* action = t.tourPage<ThreeFingerOnboardingStep>()->actionPicker();
              EXPECT_EQ(t.model().threeFingerAction(), ThreeFingerAction::none) << "Return stored the choice";
              EXPECT_FALSE(action->view()->isVisible());
              t.expectRingAround(action);
              t.press(Qt::Key_Space, Qt::NoModifier);
              EXPECT_TRUE(action->view()->isVisible()) << "Space opens it again";
              t.press(Qt::Key_Escape, Qt::NoModifier);
              EXPECT_FALSE(action->view()->isVisible());
              EXPECT_NE(t.tourPage<ThreeFingerOnboardingStep>(), nullptr) << "Escape closed the list only";
              t.press(Qt::Key_Down, Qt::AltModifier);
              EXPECT_TRUE(action->view()->isVisible()) << "Alt+Down opens it again";
              t.press(Qt::Key_Up, Qt::NoModifier);
              t.press(Qt::Key_Return, Qt::NoModifier);
              EXPECT_EQ(t.model().threeFingerAction(), ThreeFingerAction::playPause);
              t.press(Qt::Key_Return, Qt::NoModifier);
              EXPECT_TRUE(action->view()->isVisible()) << "Return opens it too";
          } },
        { "Space on Continue without testing hands the focus to Continue; the next step rings nothing until Tab",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::modifier },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<ModifierOnboardingStep>()->skipButton(); }), keyPress(Qt::Key_Space) },
          [](T& t) {
              t.expectRingAround(t.tourPage<ModifierOnboardingStep>()->navigation()->primaryButton());
              t.press(Qt::Key_Return, Qt::NoModifier);
              auto* next = t.tourPage<ThreeFingerOnboardingStep>();
              ASSERT_NE(next, nullptr);
              EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr) << "ringed: " << describe(ZeriFocusRing::ringedWidget());
              const QVariant trigger = next->triggerPicker()->selection();
              t.press(Qt::Key_Return, Qt::NoModifier);
              EXPECT_EQ(t.tourPage<ThreeFingerOnboardingStep>(), next) << "Return waits for Continue";
              EXPECT_EQ(next->triggerPicker()->selection(), trigger) << "and picks no option";
              t.press(Qt::Key_Tab, Qt::NoModifier);
              t.expectRingAround(t.focused());
          } },
        { "a click in the tour ends the ring", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return chosen(t.tourPage<ThreeFingerOnboardingStep>()->triggerPicker()); }) },
          [](T&) { EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr); } },
        // The Stats window.
        // The Stats window holds no control: Tab stops nowhere that shows no ring (its scroll view, the
        // chart), and a ring never lies outside the window.
        { "Tab in the Stats window stops only where a ring shows inside it", { TableSurface::statsWindow }, { },
          [](T& t) {
              for (int i = 0; i < 4; ++i) {
                  t.press(Qt::Key_Tab, Qt::NoModifier);
                  QWidget* focus = t.focused();
                  SCOPED_TRACE(describe(focus));
                  if (focus && focus != t.statsWindow.get() && (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                      EXPECT_TRUE(ringFitsInWindow(focus)) << "its ring lies outside the window";
                      t.expectRingAround(focus);
                  } else {
                      EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr);
                  }
              }
          } },
    };

    for (const TableRow& row : rows) {
        SCOPED_TRACE(row.name);
        switch (row.start.surface) {
        case TableSurface::popup:
            openPopup(row.start.page);
            break;
        case TableSurface::tour:
            openTour(row.start.step);
            break;
        case TableSurface::statsWindow:
            openStatsWindow();
            break;
        }
        for (const TableInput& input : row.inputs) {
            switch (input.kind) {
            case TableInput::key:
                press(input.keyCode, input.modifiers);
                break;
            case TableInput::tabTo: {
                QWidget* target = input.control(*this);
                EXPECT_NE(target, nullptr);
                for (int i = 0; target && i < 40 && focused() != target; ++i)
                    press(Qt::Key_Tab, Qt::NoModifier);
                EXPECT_EQ(focused(), target) << "Tab never reached " << describe(target);
                break;
            }
            case TableInput::click:
                clickOn(input.control(*this));
                break;
            }
        }
        row.onScreen(*this);
        closeAll();
    }
}

} // namespace
} // namespace tavirel::test
