// The keyboard as a person uses it on the X display, over every window of the program: the popup
// (in its own frameless window), the tour (full screen), the Stats window and the permission help
// panel. Each row starts one surface, plays a short sequence of keys and clicks, and says what must be
// on screen after it: a ring around the control that has the focus (counted in screen pixels), a list
// open, a page shown, a value stored, a window open or gone.

#include "PopoverTestRig.h"
#include "../Onboarding/OnboardingTestSupport.h"

#include "Core/OnboardingStep.h"
#include "Platform/Session/LinuxPrivacyAccess.h"
#include "Views/Kit/ZeriFocusRing.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/NowCardView.h"
#include "Views/Popover/PopoverFooterView.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Popover/SubPageFrame.h"
#include "Views/Popover/ZeriMappingCard.h"
#include "Views/Stats/StatsView.h"
#include "support/KeyPresses.h"
#include "support/PollUntil.h"
#include "support/RingPixels.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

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
        statsWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
        statsWindow->setWindowTitle(QStringLiteral("Tavirel Stats"));
        statsWindow->setFixedSize(560, 640);
        auto* scroll = new QScrollArea(statsWindow.get());
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setWidget(new StatsView(model().statsStore(), rig.clock, true));
        scroll->setGeometry(statsWindow->rect());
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
    QWidget* helpPanel() const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle().contains(QStringLiteral("Touchpad Access")))
                return window;
        return nullptr;
    }

    MenuBarContentView* content_ = nullptr;
    std::unique_ptr<MenuBarNavigationState> navigation;
    std::unique_ptr<StatusPopover> popover;
    OnboardingPresentationState presentation;
    RecordingHapticPerformer haptics;
    std::unique_ptr<OnboardingView> tour;
    std::unique_ptr<OnboardingWindow> tourWindow;
    std::unique_ptr<QWidget> statsWindow;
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
    LinuxPrivacyAccess::Probes probes;
    probes.touchpadNodes = [] { return QStringList(); };
    probes.canSynthesize = [] { return true; };
    probes.isTouchpadRuleInstalled = [] { return false; };
    rig.privacyAccess = std::make_shared<LinuxPrivacyAccess>(probes);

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
        { "the permission help's Close button returns to the popup", { TableSurface::popup, MenuBarPage::settings },
          { clickOnControl([](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Open Permission Help")); }) },
          [](T& t) {
              ASSERT_NE(t.helpPanel(), nullptr);
              t.clickOn(t.buttonTitled(QStringLiteral("&Close")) ? t.buttonTitled(QStringLiteral("&Close"))
                                                                 : t.buttonTitled(QStringLiteral("Close")));
              EXPECT_EQ(t.helpPanel(), nullptr);
              EXPECT_TRUE(t.popover->isVisible());
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); }));
          } },
        // The tour.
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
        { "Space on Continue without testing hands the focus to Continue, then the next step starts on its choice",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::modifier },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<ModifierOnboardingStep>()->skipButton(); }), keyPress(Qt::Key_Space) },
          [](T& t) {
              t.expectRingAround(t.tourPage<ModifierOnboardingStep>()->navigation()->primaryButton());
              t.press(Qt::Key_Return, Qt::NoModifier);
              auto* next = t.tourPage<ThreeFingerOnboardingStep>();
              ASSERT_NE(next, nullptr);
              t.expectRingAround(chosen(next->triggerPicker()));
          } },
        { "a click in the tour ends the ring", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return chosen(t.tourPage<ThreeFingerOnboardingStep>()->triggerPicker()); }) },
          [](T&) { EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr); } },
        // The Stats window.
        { "Tab rings the Stats window's controls, a click ends it", { TableSurface::statsWindow }, { keyPress(Qt::Key_Tab) },
          [](T& t) {
              t.expectRingAround(t.focused());
              t.clickOn(t.statsWindow.get());
              EXPECT_EQ(ZeriFocusRing::shownRing(), nullptr);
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
