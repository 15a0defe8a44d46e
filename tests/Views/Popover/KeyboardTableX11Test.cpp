// The keyboard as a person uses it on the X display, over every window of the program: the popup
// (in its own frameless window), the tour (full screen), the Stats window and the permission help
// panels (asked for from the Settings page, the Grant buttons and the tour). Each row starts one
// surface, plays a short sequence of keys, clicks and scrolls, and says what must be on screen after
// it: a ring around the control that has the focus (counted in screen pixels), a list open, a page
// shown, a value stored, a window open, gone or on top.

#include "PopoverTestRig.h"
#include "../Onboarding/OnboardingTestSupport.h"

#include "Core/OnboardingStep.h"
#include "Platform/Session/HelpPanels.h"
#include "Platform/Session/LinuxPrivacyAccess.h"
#include "Platform/Session/LinuxPrivacyGuide.h"
#include "Services/PermissionFlowCoordinator.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriReadingOrder.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingCloseButton.h"
#include "Views/Onboarding/OnboardingHeader.h"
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
#include <QDialog>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>
#include <functional>
#include <vector>

namespace tavirel::test {
namespace {

// Selects the window a row starts on; the row loop's switch maps each value to openPopup, openTour
// or openStatsWindow, and only the popup reads the start's page, only the tour its step.
enum class TableSurface { popup, tour, statsWindow };

// The reasons of the focus a widget takes, in order.
struct FocusReasons final : QObject {
    // Watches only from construction on, so it must be made before the key whose focus it should
    // see; Qt drops a destroyed filter on its own, so a local one ends with its scope.
    explicit FocusReasons(QWidget* widget) { widget->installEventFilter(this); }
    // Records each FocusIn reason without taking the event, so watching never changes where the
    // focus lands.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            seen.push_back(static_cast<QFocusEvent*>(event)->reason());
        // False lets the event go on to the widget as if no filter stood there.
        return false;
    }
    // In arrival order: a window's activation and a shortcut may each give one, so a reader
    // wanting the last takes back().
    std::vector<Qt::FocusReason> seen;
};

// Opens one surface per row, keeps every window it made in an owning pointer, and closes all of it
// between rows and at the end; the lambdas of the table reach it through the helpers below.
class KeyboardTableX11 : public PopoverTest {
public:
    using PopoverTest::model;
    using PopoverTest::appearance;

    // What a row left open is closed before the base fixture's own TearDown runs.
    void TearDown() override
    {
        // The row loop closes after each row too; this covers what is open when the test body ends
        // or leaves early.
        closeAll();
        PopoverTest::TearDown();
    }

    // Runs between rows so each row starts from no window, no running hand-off and zeroed
    // counters.
    void closeAll()
    {
        // Every other visible top-level window (help panels, dialogs, lists) is closed; the three
        // owned ones are left for their pointers' reset below, which destroys them.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != popover.get() && window != tourWindow.get() && window != statsWindow.get())
                window->close();
        // The terminal is closed before it is destroyed so its window leaves the screen first.
        if (terminal)
            terminal->close();
        terminal.reset();
        // Cancels the hand-off a Grant or Allow click may have started in this row, so the next
        // row starts with none.
        if (handOff)
            handOff->cancel();
        // The Grant panel closes with the guide's own call, as it is the guide's window.
        if (guide)
            guide->closePanel();
        // Rows compare these counts with fixed numbers, so each row counts from zero.
        relaunches = restartQuestions = restartQuestionsOverThePanel = 0;
        // setContent put the tour under the tour window; taken out and parentless, it is not
        // deleted with the window, which would leave `tour` deleting it a second time.
        if (tourWindow && tour) {
            tourWindow->layout()->removeWidget(tour.get());
            tour->setParent(nullptr);
        }
        // The tour goes before its window, and content_ is only valid while the popup stands: it
        // points into the popup until the next openPopup sets it.
        tour.reset();
        tourWindow.reset();
        popover.reset();
        statsWindow.reset();
        // Lets the closes and hides post and handle their events before the next row opens a
        // window.
        QCoreApplication::processEvents();
    }

    // The popup on `page`, beside the tray as the program places it, active.
    void openPopup(MenuBarPage page)
    {
        // The content is given the raw pointer, so the state lives in the fixture for as long as
        // the popup.
        navigation = std::make_unique<MenuBarNavigationState>(page);
        // The content is built over the navigation state so it opens on `page`.
        auto content = makeContent(navigation.get());
        // Kept before release() hands the pointer to the popup; footer(), backOf() and
        // rotatePicker() reach the pages through it.
        content_ = content.get();
        popover = std::make_unique<StatusPopover>(content.release());
        // Always at the same point, which the row that reopens the popup over an open help panel
        // uses again.
        popover->presentAt(QPoint(900, 30));
        // Fails with the Xvfb note when no display makes the window active.
        waitActive(popover.get());
        // The popup's timers and first paints run before the row's first key.
        settle();
    }

    // The tour, full screen, on `step`.
    void openTour(OnboardingStep step)
    {
        // The start step goes to the view through the environment as its raw value; it is set
        // before the view is built and cleared once the tour is up, so only this opening sees it.
        setenv("TAVIREL_ONBOARDING_STEP", QByteArray::number(rawValue(step)).constData(), 1);
        // The callbacks below count into these, and rows compare them with 0 or 1.
        toursFinished = 0;
        toursDismissed = 0;
        // Finish and dismiss only count, so a row sees whether a key or a click ended the tour.
        OnboardingView::Callbacks callbacks;
        callbacks.onFinish = [this] { ++toursFinished; };
        callbacks.onDismiss = [this] { ++toursDismissed; };
        // As the program's tour does: the permission flow, which opens the help panel.
        callbacks.onRequestPermission = [this](PermissionPane pane) {
            // The Allow button's request becomes the test's permission flow, whose onStart the
            // test points at the hand-off; the source is a 32 by 32 square from the primary
            // screen's centre.
            permissionFlow.start(pane, QRectF(QGuiApplication::primaryScreen()->geometry().center(), QSizeF(32, 32)));
        };
        // The tour shares the fixture's model, notifications, presentation and haptics with the
        // rest of the row.
        tour = std::make_unique<OnboardingView>(model(), presentation, rig.notifications, haptics, builtPictures(),
                                                std::move(callbacks));
        // The window takes the view as content; closeAll undoes that before both go.
        tourWindow = std::make_unique<OnboardingWindow>();
        tourWindow->setContent(tour.get());
        // Full screen means the primary screen's whole geometry.
        tourWindow->setGeometry(QGuiApplication::primaryScreen()->geometry());
        tourWindow->show();
        tourWindow->activateWindow();
        // As with the popup, the row's keys need the tour active first.
        waitActive(tourWindow.get());
        settle();
        // Cleared only after the window is up and settled.
        unsetenv("TAVIREL_ONBOARDING_STEP");
    }

    // The Stats window as the program makes it: the statistics with their header in a scroll view.
    void openStatsWindow()
    {
        // Built over the model's statistics store, the rig's clock and the fixture's appearance,
        // and held as a plain widget since the rows need only its window.
        statsWindow = std::make_unique<StatsWindow>(model().statsStore(), rig.clock, appearance);
        // A fixed place on the screen.
        statsWindow->move(200, 100);
        statsWindow->show();
        statsWindow->activateWindow();
        // The Stats rows press Tab at once, so the window must take the keys.
        waitActive(statsWindow.get());
        settle();
    }

    void waitActive(QWidget* window)
    {
        // All three must hold: a native window, exposed on the display and active; without them
        // the keys of the row go nowhere.
        ASSERT_TRUE(pollUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed() && window->isActiveWindow(); }))
            << "needs the Xvfb display that scripts/test starts";
    }

    void settle()
    {
        // Three rounds: Qt events first, then the test scheduler moved on by 2.0, so work a timer
        // starts from an event, and events that work posts, both run; 6.0 in all.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            scheduler.advance(2.0);
        }
        // Handles what the last scheduler step posted.
        QCoreApplication::processEvents();
    }

    // A key as a person presses it: it goes to the active window (an open list first).
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // The window system's active window, not a chosen widget: a key goes where a person's
        // would.
        QWidget* active = QApplication::activeWindow();
        // ASSERT returns from press only; the row's lambda goes on, and its own checks then fail.
        ASSERT_NE(active, nullptr) << "no window of ours takes the keys";
        // The helper sends the key to the active window; an open list's popup, being the active
        // window then, takes it first.
        pressKey(active, key, modifiers);
        // Each key is followed by a settle so its effect is on screen before the next check.
        settle();
    }

    void clickOn(QWidget* control)
    {
        // A null control (a button not found) stops the click here instead of crashing.
        ASSERT_NE(control, nullptr);
        // In the tour a control lives inside a scaled scene, so the click goes to the tour's
        // viewport at the control's centre there; an empty point means the tour shows no such
        // control, and the click goes to the control itself.
        if (tour && tour->viewCentreOf(control) != QPoint())
            click(tour->viewport(), tour->viewCentreOf(control));
        else
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        // The click's consequences, such as a page change or a panel opening, settle before the
        // next input.
        settle();
    }

    // Where `control` shows on the screen, also inside the tour's scaled scene.
    static QRect onScreen(const QWidget* control)
    {
        // The control's own top-level window; in the tour that window is embedded in a scene
        // through a proxy.
        const QWidget* top = control->window();
        // Only a proxy in a scene shown by at least one view takes the scene path; any other
        // window maps straight to the screen.
        if (const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget(); proxy && proxy->scene()
            && !proxy->scene()->views().isEmpty()) {
            // The first view of the scene is taken as the one on screen.
            QGraphicsView* view = proxy->scene()->views().constFirst();
            // The control's rectangle in its top window's coordinates, the frame the proxy maps.
            const QRectF inTop(control->mapTo(top, QPoint(0, 0)), QSizeF(control->size()));
            // Through the proxy to the scene, then through the view's transform; a scaled scene
            // changes the size as well, so the bounding box of the result is used.
            const QRect inView = view->mapFromScene(proxy->mapToScene(inTop)).boundingRect();
            // From the view's viewport to global coordinates, keeping the scaled size.
            return QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
        }
        // Outside a scene the control's own size is its size on screen.
        return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }

    // The ring around `control` once every window has painted what it shows now.
    static int ringPixelsAround(const QWidget* control)
    {
        // Every visible window repaints at once, not when its update would come, so the pixels
        // counted are the present ones.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->repaint();
        // Lets the window system take the new paint before the screen is read.
        QCoreApplication::processEvents();
        // Counts in the control's on-screen rectangle, which the support code reads around.
        return test::ringPixelsAround(onScreen(control));
    }

    // The control that has the keyboard focus in the active window (in the tour: in its header or its
    // page).
    QWidget* focused() const
    {
        // Qt's focus widget; in the tour that is the view itself, so the real control is looked up
        // inside its scene.
        QWidget* widget = QApplication::focusWidget();
        // The header's proxy holding the focus means the focus is on a header control, such as the
        // ×.
        if (tour && widget == tour.get() && tour->header()->graphicsProxyWidget()->hasFocus())
            return tour->header()->focusWidget();
        // Otherwise the focus is in the current step's page, if one is shown.
        if (tour && widget == tour.get() && tour->currentPage())
            return tour->currentPage()->focusWidget();
        return widget;
    }

    void expectRingAround(QWidget* control)
    {
        // A null control stops the check, since a row may pass a lookup that found nothing.
        ASSERT_NE(control, nullptr);
        // Three things must agree: the keyboard focus, the ring rule's ringed widget and pixels on
        // the screen.
        EXPECT_EQ(focused(), control) << "the focus is elsewhere: " << describe(focused());
        // The rule can ring a widget other than the focus; this catches that.
        EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), control) << "ringed: " << describe(ZeriKeyboardRule::ringedWidget());
        // The ring paints with its window: on a busy machine the screen may show it a moment after the
        // program placed it.
        pollUntil([control] { return ringPixelsAround(control) > 40; }, 3.0);
        // The poll's result is ignored so this line gives the failure its message; more than 40
        // ring pixels counts as a ring shown.
        EXPECT_GT(ringPixelsAround(control), 40) << "no ring on screen around " << describe(control);
    }

    void expectNoRingOnFocus()
    {
        // Checks the control that has the focus now, not one a row names.
        QWidget* control = focused();
        ASSERT_NE(control, nullptr);
        // No ring may stand anywhere, not only around the focus.
        EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "ringed: " << describe(ZeriKeyboardRule::ringedWidget());
        // Zero pixels, not below 40: no trace of a ring around the focus.
        EXPECT_EQ(ringPixelsAround(control), 0) << "a ring on screen around " << describe(control);
    }

    // The scroll view that `control` scrolls in, and whether some of the control shows in its viewport.
    static QScrollArea* scrollAreaOf(const QWidget* control)
    {
        // The nearest scroll view among the ancestors; nullptr when none, so callers not checking
        // must pass a control inside one.
        for (QWidget* p = control->parentWidget(); p; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p))
                return scroll;
        return nullptr;
    }
    static bool inSight(const QWidget* control)
    {
        // inSight reads the scroll view without a check: scrollOutOfSight asserts one exists
        // before calling it.
        const QWidget* port = scrollAreaOf(control)->viewport();
        // Any overlap with the viewport counts as in sight, so a control half scrolled off still
        // is.
        return QRect(QPoint(0, 0), port->size()).intersects(QRect(control->mapTo(port, QPoint(0, 0)), control->size()));
    }
    // One notch of a mouse wheel over the scroll view's viewport; towards the top of the content when
    // `up`.
    void wheel(QScrollArea* scroll, bool up)
    {
        // One notch of 120 in angleDelta, sent straight to the viewport at its centre, as the
        // wheel under the mouse there would send.
        QWidget* port = scroll->viewport();
        const QPointF at = QRectF(port->rect()).center();
        // A positive y turns the wheel away from the person, which brings the top of the content
        // into view.
        QWheelEvent notch(at, port->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the scroll has happened when the settle begins.
        QApplication::sendEvent(port, &notch);
        settle();
    }
    // Scrolls `control`'s scroll view, a notch or a page at a time, until none of the control shows.
    void scrollOutOfSight(QWidget* control, bool byWheel)
    {
        // A row whose lookup found nothing stops here.
        ASSERT_NE(control, nullptr);
        QScrollArea* scroll = scrollAreaOf(control);
        ASSERT_NE(scroll, nullptr) << describe(control) << " scrolls in no scroll view";
        // Away from the edge of the viewport it is nearer to, else (the content ends there) the other way.
        const bool nearerBottom = control->mapTo(scroll->viewport(), QPoint(0, control->height() / 2)).y() > scroll->viewport()->height() / 2;
        // The second pass runs only if the first left the control in sight, for a view already at
        // its end that way.
        for (const bool up : { nearerBottom, !nearerBottom }) {
            // At most 20 steps a pass, and none once the control has left sight.
            for (int i = 0; i < 20 && inSight(control); ++i) {
                if (byWheel)
                    wheel(scroll, up);
                else
                    press(up ? Qt::Key_PageUp : Qt::Key_PageDown, Qt::NoModifier);
            }
        }
        // Any overlap left after both passes fails the row.
        ASSERT_FALSE(inSight(control)) << describe(control) << " is still in sight";
        // Scrolling must not move the focus, or the keys the row presses next would not test the
        // hidden control.
        EXPECT_EQ(focused(), control) << "scrolling keeps the focus where it was";
    }
    void scrollIntoSight(QWidget* control)
    {
        // Used only on a control known to sit in a scroll view.
        QScrollArea* scroll = scrollAreaOf(control);
        // A top above the viewport's top means the content must come down, so the wheel turns up;
        // else down.
        const bool up = control->mapTo(scroll->viewport(), QPoint(0, 0)).y() < 0;
        // At most 40 notches; the ASSERT after reports a view that did not get there.
        for (int i = 0; i < 40 && !inSight(control); ++i)
            wheel(scroll, up);
        ASSERT_TRUE(inSight(control));
    }
    // A dialog of ours on screen (the delete confirmation).
    static QDialog* shownDialog()
    {
        // The first visible dialog among the top-level windows; the rows expect at most the one
        // confirmation.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Whether `window` is what the screen shows at its own centre (the window system's stacking).
    static bool onTopAtItsCentre(const QWidget* window)
    {
        // The widget the screen shows at the window's frame centre, so another window over that
        // point gives false.
        const QWidget* there = QApplication::widgetAt(window->frameGeometry().center());
        // Any widget of that window counts, not only the window itself.
        return there && there->window() == window;
    }

    static std::string describe(const QWidget* widget)
    {
        // Feeds the failure messages.
        if (!widget)
            return "nothing";
        // The accessible name when set, else the class name.
        const QString name = widget->accessibleName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                : widget->accessibleName();
        return name.toStdString();
    }

    // Controls by what a person reads.
    PopoverFooterView* footer() const { return content_->mainPage()->findChild<PopoverFooterView*>(); }
    // Valid only for pages built in a SubPageFrame, which the rows use for Settings and About.
    QWidget* backOf(MenuBarPage page) const { return static_cast<SubPageFrame*>(content_->pageWidget(page))->backButton(); }
    // Looks in every top-level window, so it finds buttons in help panels and the tour as well as
    // the popup.
    QAbstractButton* buttonTitled(const QString& title) const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* button : window->findChildren<QAbstractButton*>())
                if (button->isVisible() && (button->text() == title || button->accessibleName() == title))
                    return button;
        return nullptr;
    }
    // The first combo box inside the main page's mapping card.
    QComboBox* rotatePicker() const { return content_->mainPage()->findChild<ZeriMappingCard*>()->findChild<QComboBox*>(); }
    template <typename Page>
    Page* tourPage() const
    {
        // Null when no tour is open or its current page is of another step, which the rows use to
        // check which step shows.
        return tour ? qobject_cast<Page*>(tour->currentPage()) : nullptr;
    }
    static QWidget* chosen(ZeriGlassSegmentedPicker* picker)
    {
        // The button of the selected segment; null when no segment is selected.
        const auto index = ZeriGlassSegmentedPicker::selectedIndex(picker->segments(), picker->selection());
        return index ? picker->segmentButton(*index) : nullptr;
    }
    // The Touchpad Access help panels on screen (one at most).
    QList<QWidget*> helpPanels() const
    {
        // Matched on the window title, and only visible windows count.
        QList<QWidget*> panels;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QStringLiteral("Tavirel — Touchpad Access"))
                panels << window;
        return panels;
    }
    static QString panelText(const QWidget* panel)
    {
        // The panel's first label holds its text; an empty string for a missing panel or label.
        const auto* label = panel ? panel->findChild<QLabel*>() : nullptr;
        return label ? label->text() : QString();
    }
    // Looks up the panels twice; the first one found, or null.
    QWidget* helpPanel() const { return helpPanels().isEmpty() ? nullptr : helpPanels().constFirst(); }
    // The Grant buttons' panel.
    QWidget* grantPanel() const { return guide && guide->panel() && guide->panel()->isVisible() ? guide->panel() : nullptr; }

    // Another program's window (a terminal) taking the activation, as a click there does.
    void activateTerminal()
    {
        // A plain top-level window of this process stands in for the other program: its activation
        // takes the activation from the popup, which is what the rows watch.
        terminal = std::make_unique<QWidget>(nullptr, Qt::Window);
        terminal->setWindowTitle(QStringLiteral("terminal"));
        // Away from the popup's place so the two do not overlap.
        terminal->setGeometry(40, 500, 300, 200);
        terminal->show();
        terminal->activateWindow();
        // Rows that check the popup closing need the terminal active first.
        waitActive(terminal.get());
        settle();
    }

    // Whether every corner of the ring around `control` lies inside its window, where it shows.
    static bool ringFitsInWindow(const QWidget* control)
    {
        // Rounded up so a half pixel of ring still needs a whole one; a sum of 4.5 would give 5.
        const int margin = int(std::ceil(ZeriFocusRing::outset + ZeriFocusRing::lineWidth));
        const QWidget* window = control->window();
        // The control's rectangle grown by the margin on all four sides must lie inside the
        // window's own rectangle.
        return window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size()).adjusted(-margin, -margin, margin, margin));
    }

    // Raw, pointing into the popup; see closeAll for how long it holds.
    MenuBarContentView* content_ = nullptr;
    // The popup's page state, kept beside it.
    std::unique_ptr<MenuBarNavigationState> navigation;
    std::unique_ptr<StatusPopover> popover;
    // Given to each tour the fixture builds.
    OnboardingPresentationState presentation;
    // Given to the tour as its haptics.
    RecordingHapticPerformer haptics;
    // The tour and its window are owned apart; closeAll splits them before either goes.
    std::unique_ptr<OnboardingView> tour;
    std::unique_ptr<OnboardingWindow> tourWindow;
    // Held as a plain widget; the rows need only its window.
    std::unique_ptr<QWidget> statsWindow;
    // The other program's window, made by activateTerminal.
    std::unique_ptr<QWidget> terminal;
    // The Grant buttons' guide; the test body sets it up once for every row.
    std::unique_ptr<LinuxPrivacyGuide> guide;
    // The program's hand-off over the guide; what it asked of the shell.
    std::unique_ptr<PermissionFlowCoordinator> handOff;
    // The hand-off's relaunch hook counts here.
    int relaunches = 0;
    // Every restart question the hand-off asks.
    int restartQuestions = 0;
    // The restart questions asked while the Grant panel was on screen.
    int restartQuestionsOverThePanel = 0;
    // Counted by the tour's finish and dismiss callbacks, reset by openTour.
    int toursFinished = 0;
    int toursDismissed = 0;
};

// Where a row begins; the page is read only for the popup, the step only for the tour.
struct TableStart {
    TableSurface surface;
    MenuBarPage page = MenuBarPage::main;
    OnboardingStep step = OnboardingStep::welcome;
};

// One input: a key (with its modifiers), Tab until a control has the focus, or a click on a control.
struct TableInput {
    // Which of the four inputs this is; the row loop's switch acts on it.
    enum Kind { key, tabTo, click, scrollAway } kind;
    // For a scroll away this also tells wheel from page keys: Key_PageUp means page keys,
    // Key_unknown the wheel.
    Qt::Key keyCode = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Looked up when the input runs, not when the table is built, since the control exists only
    // once the surface opens.
    std::function<QWidget*(KeyboardTableX11&)> control = { };
};

// A key with no control.
TableInput keyPress(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return { TableInput::key, code, modifiers };
}
// The key is Tab, pressed until the control holds the focus.
TableInput tabUntil(std::function<QWidget*(KeyboardTableX11&)> control)
{
    return { TableInput::tabTo, Qt::Key_Tab, Qt::NoModifier, std::move(control) };
}
// A click, with no key.
TableInput clickOnControl(std::function<QWidget*(KeyboardTableX11&)> control)
{
    return { TableInput::click, Qt::Key_unknown, Qt::NoModifier, std::move(control) };
}
// Scrolls the control out of its scroll view's sight with the mouse wheel, or with Page Up and Page
// Down (`pageKeys`), leaving the focus on it.
TableInput scrollAwayFrom(std::function<QWidget*(KeyboardTableX11&)> control, bool pageKeys = false)
{
    // The key code carries only the choice of wheel or page keys.
    return { TableInput::scrollAway, pageKeys ? Qt::Key_PageUp : Qt::Key_unknown, Qt::NoModifier, std::move(control) };
}

// One table row: a name for the trace, a start, the inputs in order, and the check run after them.
struct TableRow {
    const char* name;
    TableStart start;
    std::vector<TableInput> inputs;
    // Runs after every input of the row; it may press more keys itself.
    std::function<void(KeyboardTableX11&)> onScreen;
};

// One surface a row: each row opens its start, plays its inputs, runs its check, then everything
// is closed for the next.
TEST_F(KeyboardTableX11, EachKeySequenceLeavesWhatAPersonExpectsOnScreen)
{
    using T = KeyboardTableX11;
    // Every permission missing and no touchpad: the help panel is the real one, as the program shows it.
    // A touchpad this user cannot read: the main page offers "Grant Touchpad Access", whose panel the
    // program's own guide opens.
    LinuxPrivacyAccess::Probes probes;
    // One touchpad node, whose path is never opened: the probes below answer for it.
    probes.touchpadNodes = [] { return QStringList { QStringLiteral("/dev/input/event-tavirel-test") }; };
    // Rows set this true to grant the touchpad and back to false after.
    bool touchpadReadable = false;
    // The same answer for any path, read each time the access asks.
    probes.isReadable = [&touchpadReadable](const QString&) { return touchpadReadable; };
    // The synthesis probe always answers yes.
    probes.canSynthesize = [] { return true; };
    bool ruleInstalled = false;
    // A row sets this to see the help text change with the rule.
    probes.isTouchpadRuleInstalled = [&ruleInstalled] { return ruleInstalled; };
    // Shared: the rig's model reads the same access the guide and hand-off do.
    auto access = std::make_shared<LinuxPrivacyAccess>(probes);
    rig.privacyAccess = access;
    // The Grant buttons' guide, over the same access.
    guide = std::make_unique<LinuxPrivacyGuide>(*access);
    guide->registerInputMonitoringStatus();
    // The hooks, in the struct's order: refresh the model's permissions, read whether the raw
    // trackpad is ready, tell whether a tour is open, count relaunches, do nothing, and answer the
    // restart question.
    handOff = std::make_unique<PermissionFlowCoordinator>(*guide, scheduler,
        PermissionFlowCoordinator::Hooks { [this] { model().refreshPermissions(); }, [this] { return model().rawTrackpadReady(); },
            [this] { return tour != nullptr; }, [this] { ++relaunches; }, [] { },
            [this](const PermissionFlowRelaunchPrompt&) {
                // Counts the question and whether the Grant panel stood on screen when it was
                // asked.
                ++restartQuestions;
                restartQuestionsOverThePanel += grantPanel() ? 1 : 0;
                // Never agrees to a restart, so the test keeps running.
                return false;
            } });
    // The tour's Allow button and the popup's reach the same hand-off.
    permissionFlow.onStart = [this](PermissionPane pane, const QRectF& source) { handOff->start(pane, source); };
    // Looked up by visible title on each call, so a control rebuilt after a page change is still
    // found.
    const auto grantButton = [](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Grant Touchpad Access")); };
    const auto openHelpButton = [](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Open Permission Help")); };
    const auto deleteButton = [](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Delete All Statistics\u2026")); };
    const auto glassSwitch = [](T& t) -> QAbstractButton* { return t.buttonTitled(QStringLiteral("Liquid Glass")); };
    const auto allowTouchpad = [](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Allow Touchpad Access")); };
    // The Settings page's combo box whose accessible name is Screen position; null when absent.
    const auto screenPosition = [](T& t) -> QComboBox* {
        for (auto* list : t.content_->pageWidget(MenuBarPage::settings)->findChildren<QComboBox*>())
            if (list->accessibleName() == QStringLiteral("Screen position"))
                return list;
        return nullptr;
    };
    // Most permission and scrolling rows start here.
    const TableStart popupSettings { TableSurface::popup, MenuBarPage::settings };
    // Shared by the rows that open the help by key and by click; checks the same ending either
    // way.
    const auto escapeBackToOpenHelp = [openHelpButton](T& t) {
        // A QPointer reads null once the panel is gone, rather than dangling.
        QPointer<QWidget> help = t.helpPanel();
        ASSERT_NE(help, nullptr);
        // The panel must be active before Escape, or Escape would go to the popup.
        ASSERT_TRUE(pollUntil([&] { return help && help->isActiveWindow(); }));
        t.settle();
        // The opener is looked up again so the watch is on the live button.
        QWidget* opener = openHelpButton(t);
        // Made before Escape, so it sees the focus that Escape hands back.
        FocusReasons reasons(opener);
        t.press(Qt::Key_Escape, Qt::NoModifier);
        EXPECT_EQ(t.helpPanel(), nullptr);
        // Waits for the popup's activation and at least one FocusIn on the opener, as both come
        // after the panel closes.
        ASSERT_TRUE(pollUntil([&] { return t.popover->isActiveWindow() && !reasons.seen.empty(); }));
        t.settle();
        // The focus handed back is the key's own, not the window's activation, which may come first
        // or not at all.
        EXPECT_EQ(reasons.seen.back(), Qt::ShortcutFocusReason);
        // The compositor puts the ring on the screen a moment after the window drew it.
        const auto ringReached = [](QWidget* control) { return pollUntil([control] { return ringPixelsAround(control) > 40; }, 2.0); };
        // The ring may reach the screen a moment later; the check after gives the failure message.
        EXPECT_TRUE(ringReached(opener));
        t.expectRingAround(opener);
        // The Settings page's stops in their Tab order.
        const QList<QWidget*> chain = ZeriReadingOrder::chain(t.content_->pageWidget(MenuBarPage::settings));
        ASSERT_TRUE(chain.contains(opener));
        // The stop after the opener, wrapping: with 5 stops and the opener at index 4, (4 + 1) % 5
        // = 0, the first.
        QWidget* after = chain.value((chain.indexOf(opener) + 1) % chain.size());
        // Tab must go on from the opener, not from where the focus was before the panel opened.
        t.press(Qt::Key_Tab, Qt::NoModifier);
        EXPECT_EQ(t.focused(), after) << "Tab went to " << describe(t.focused()) << ", not on from the opener";
        EXPECT_TRUE(ringReached(after));
        t.expectRingAround(after);
    };

    // Rows on the main page start here.
    const TableStart popupMain { TableSurface::popup, MenuBarPage::main };
    // Each row runs alone in the loop below, in this order.
    const std::vector<TableRow> rows = {
        // The popup.
        { "the popup opens with its first control focused, unringed: Space turns nothing, and the first Tab rings it there",
          popupMain, { },
          [](T& t) {
              // The first stop of the main page's reading order.
              QWidget* first = ZeriReadingOrder::firstStop(t.content_->pageWidget(MenuBarPage::main));
              ASSERT_NE(first, nullptr);
              EXPECT_EQ(t.focused(), first) << "the focus is on " << describe(t.focused());
              // Opened with no key pressed, so the focus is held without a ring.
              t.expectNoRingOnFocus();
              // Space on an unringed focus must leave the switch; the state before is kept to
              // compare.
              const bool enabled = t.model().isEnabled();
              t.press(Qt::Key_Space, Qt::NoModifier);
              EXPECT_EQ(t.model().isEnabled(), enabled) << "Space turned a switch the person did not move to";
              t.press(Qt::Key_Tab, Qt::NoModifier);
              // The first Tab rings the control that already had the focus, not the one after it.
              t.expectRingAround(first);
              t.press(Qt::Key_Space, Qt::NoModifier);
              // Once ringed, the same Space does turn it.
              EXPECT_NE(t.model().isEnabled(), enabled) << "Space on the ringed switch turns it";
          } },
        { "Tab rings the popup's next control", popupMain, { keyPress(Qt::Key_Tab) },
          [](T& t) { t.expectRingAround(t.focused()); } },
        { "Return presses the focused footer button", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->settingsButton(); }), keyPress(Qt::Key_Return) },
          [](T& t) {
              // Return on the ringed Settings button opened Settings.
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::settings);
              // The new page's first ringed stop is its Back, since keys opened it.
              t.expectRingAround(t.backOf(MenuBarPage::settings));
          } },
        { "keypad Enter presses the focused footer button", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->statsButton(); }), keyPress(Qt::Key_Enter, Qt::KeypadModifier) },
          [](T& t) { EXPECT_EQ(t.content_->shownPage(), MenuBarPage::stats); } },
        { "a click after Tabs leaves no ring on the page it opens", popupMain,
          { keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return t.footer()->settingsButton(); }) },
          [](T& t) {
              // A click ends keyboard use, so the page opened holds the focus unringed.
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::settings);
              t.expectNoRingOnFocus();
          } },
        { "a click on Back after Tabs leaves no ring on the main page", { TableSurface::popup, MenuBarPage::settings },
          { keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return t.backOf(MenuBarPage::settings); }) },
          [](T& t) {
              // The main page too holds its focus unringed after the click on Back.
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
              t.expectNoRingOnFocus();
          } },
        { "a click-left focus does not take Return in the popup", popupMain,
          { clickOnControl([](T& t) -> QWidget* { return t.footer()->settingsButton(); }), keyPress(Qt::Key_Return) },
          [](T& t) { EXPECT_EQ(t.content_->shownPage(), MenuBarPage::settings) << "Return went back from an unringed Back"; } },
        { "Back by key gives the focus back to Settings, ringed", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->settingsButton(); }), keyPress(Qt::Key_Return), keyPress(Qt::Key_Space) },
          [](T& t) {
              // Return opened Settings, where Back was ringed; Space on Back came home.
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
              // Home again, the ring returns to the button that opened Settings.
              t.expectRingAround(t.footer()->settingsButton());
          } },
        { "Back by click from About leaves no ring, and the first Tab rings the main page's first control", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.footer()->moreButton(); }), keyPress(Qt::Key_Space), keyPress(Qt::Key_Down),
            keyPress(Qt::Key_Return), clickOnControl([](T& t) -> QWidget* { return t.backOf(MenuBarPage::about); }) },
          [](T& t) {
              // Space opens the More menu, Down and Return choose About, and the click on About's
              // Back ends the ring.
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
              EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "ringed: " << describe(ZeriKeyboardRule::ringedWidget());
              t.press(Qt::Key_Tab, Qt::NoModifier);
              // The first stop of the main page, by the reading order.
              t.expectRingAround(ZeriReadingOrder::chain(t.content_->pageWidget(MenuBarPage::main)).value(0));
          } },
        { "Tab on About rings its Back, Space goes back", { TableSurface::popup, MenuBarPage::about },
          { keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab), keyPress(Qt::Key_Tab) },
          [](T& t) {
              // Four Tabs on About end on its Back.
              t.expectRingAround(t.backOf(MenuBarPage::about));
              t.press(Qt::Key_Space, Qt::NoModifier);
              // Space on the ringed Back goes to the main page.
              EXPECT_EQ(t.content_->shownPage(), MenuBarPage::main);
          } },
        { "the Rotate list opens with Space, chooses with Return and opens again", popupMain,
          { tabUntil([](T& t) -> QWidget* { return t.rotatePicker(); }), keyPress(Qt::Key_Space), keyPress(Qt::Key_Down), keyPress(Qt::Key_Return),
            keyPress(Qt::Key_Down, Qt::AltModifier) },
          [](T& t) {
              // Space opened the list, Down and Return chose, and Alt+Down opened it again.
              EXPECT_TRUE(t.rotatePicker()->view()->isVisible());
              t.press(Qt::Key_Escape, Qt::NoModifier);
              // Escape closes only the open list.
              EXPECT_FALSE(t.rotatePicker()->view()->isVisible());
              EXPECT_TRUE(t.popover->isVisible()) << "Escape closed the list only";
          } },
        // Return acts only on a ring the person sees: a control scrolled out of sight since Tab put the
        // focus there takes no Return, and shows no ring on the screen.
        { "Return on Delete All Statistics scrolled away by the wheel presses nothing; back in sight, it does", popupSettings,
          { tabUntil(deleteButton), scrollAwayFrom(deleteButton), keyPress(Qt::Key_Return) },
          [deleteButton](T& t) {
              // Return on the button out of sight opened no dialog.
              EXPECT_EQ(shownDialog(), nullptr) << "Return opened the delete confirmation";
              EXPECT_EQ(ringPixelsAround(deleteButton(t)), 0) << "a ring on screen around the button out of sight";
              // Brought back by the wheel, the ring shows again and Return acts.
              t.scrollIntoSight(deleteButton(t));
              t.expectRingAround(deleteButton(t));
              t.press(Qt::Key_Return, Qt::NoModifier);
              QDialog* confirmation = shownDialog();
              EXPECT_NE(confirmation, nullptr) << "in sight again, Return presses it";
              // The confirmation is dismissed so no dialog carries into the next row.
              if (confirmation)
                  confirmation->reject();
          } },
        { "Return on Delete All Statistics scrolled away by Page Up presses nothing", popupSettings,
          { tabUntil(deleteButton), scrollAwayFrom(deleteButton, true), keyPress(Qt::Key_Return) },
          [deleteButton](T& t) {
              // As with the wheel: Page Up away, Return acts on nothing.
              EXPECT_EQ(shownDialog(), nullptr) << "Return opened the delete confirmation";
              EXPECT_EQ(ringPixelsAround(deleteButton(t)), 0) << "a ring on screen around the button out of sight";
          } },
        // No key presses what the person cannot see: Space no more than Return.
        { "Return, keypad Enter and Space on a ringed switch scrolled away flip nothing and save nothing", popupSettings,
          { tabUntil(glassSwitch) },
          [glassSwitch](T& t) {
              // The switch's state before the keys, to compare both the switch and the saved
              // setting.
              const bool was = glassSwitch(t)->isChecked();
              // By wheel, leaving the focus and the rule's ring on it.
              t.scrollOutOfSight(glassSwitch(t), true);
              EXPECT_EQ(ringPixelsAround(glassSwitch(t)), 0) << "a ring on screen around the switch out of sight";
              t.press(Qt::Key_Return, Qt::NoModifier);
              t.press(Qt::Key_Enter, Qt::KeypadModifier);
              t.press(Qt::Key_Space, Qt::NoModifier);
              EXPECT_EQ(glassSwitch(t)->isChecked(), was) << "a key flipped the switch out of sight";
              // The appearance setting did not change either.
              EXPECT_EQ(t.appearance.liquidGlassEnabled(), was) << "and saved it";
          } },
        { "Space on Delete All Statistics scrolled away opens nothing", popupSettings,
          { tabUntil(deleteButton), scrollAwayFrom(deleteButton), keyPress(Qt::Key_Space) },
          [](T&) { EXPECT_EQ(shownDialog(), nullptr) << "Space opened the delete confirmation"; } },
        { "Return and Space on the Screen position list under our own help panel open nothing; uncovered, they do",
          popupSettings, { clickOnControl(openHelpButton) },
          [screenPosition](T& t) {
              // Opened by a click on Open Permission Help.
              QPointer<QWidget> help = t.helpPanel();
              ASSERT_NE(help, nullptr);
              QComboBox* list = screenPosition(t);
              ASSERT_NE(list, nullptr);
              // The person drags the panel over the list, and goes back to the popup's keys.
              const QRect listOnScreen = onScreen(list);
              // The panel's centre is put on the list's centre.
              help->move(listOnScreen.center() - QPoint(help->width() / 2, help->height() / 2));
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              // At most 40 Tabs to reach the list.
              for (int i = 0; i < 40 && t.focused() != list; ++i)
                  t.press(Qt::Key_Tab, Qt::NoModifier);
              ASSERT_EQ(t.focused(), list);
              // Waits until the window system shows the panel at the list's centre, not only its
              // move.
              ASSERT_TRUE(pollUntil([&] { return help && QApplication::widgetAt(listOnScreen.center())
                                                 && QApplication::widgetAt(listOnScreen.center())->window() == help; }))
                  << "the panel lies over the list";
              // A ring under another window must not reach the screen.
              EXPECT_EQ(ringPixelsAround(list), 0) << "a ring on screen over the panel";
              t.press(Qt::Key_Return, Qt::NoModifier);
              t.press(Qt::Key_Space, Qt::NoModifier);
              // Neither key opened the list.
              EXPECT_FALSE(list->view()->isVisible()) << "a key opened the list under the panel";
              // The panel moves 200 pixels below the list's top left, off it.
              help->move(listOnScreen.topLeft() + QPoint(0, 200));
              t.settle();
              // The popup is made active again so the keys reach it.
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              t.settle();
              // Uncovered, the list is ringed on screen again.
              t.expectRingAround(list);
              t.press(Qt::Key_Return, Qt::NoModifier);
              EXPECT_TRUE(list->view()->isVisible()) << "uncovered, Return opens it";
              // Closes the list before the row ends.
              t.press(Qt::Key_Escape, Qt::NoModifier);
          } },
        { "with the popup partly off the screen, no key flips a switch past the screen's edge", popupSettings,
          { tabUntil(glassSwitch) },
          [glassSwitch](T& t) {
              // The switch the Tabs left ringed.
              QAbstractButton* toggle = glassSwitch(t);
              const bool was = toggle->isChecked();
              const QPoint home = t.popover->pos();
              const int screenRight = t.popover->screen()->geometry().right();
              // Example: left at 1000, width 40, screen right at 1279, popup at 900: the popup
              // goes to 900 + 1279 − 1000 − 10 = 1169, the switch's left to 1269, a quarter of it
              // on the screen.
              t.popover->move(home.x() + screenRight - onScreen(toggle).left() - toggle->width() / 4, home.y());
              t.settle();
              // The switch's right edge must lie past the screen's right edge.
              ASSERT_GT(onScreen(toggle).right(), screenRight) << "the switch lies past the edge";
              t.press(Qt::Key_Return, Qt::NoModifier);
              t.press(Qt::Key_Enter, Qt::KeypadModifier);
              t.press(Qt::Key_Space, Qt::NoModifier);
              // No key flips a switch partly past the edge.
              EXPECT_EQ(toggle->isChecked(), was) << "a key flipped the switch past the screen's edge";
              EXPECT_EQ(t.appearance.liquidGlassEnabled(), was);
              // Back home, the switch is wholly on the screen and Return flips it.
              t.popover->move(home);
              t.settle();
              t.expectRingAround(toggle);
              t.press(Qt::Key_Return, Qt::NoModifier);
              EXPECT_NE(toggle->isChecked(), was) << "on the screen again, Return flips it";
          } },
        { "the permission help opened by keys stays over the popup and Escape returns there",
          { TableSurface::popup, MenuBarPage::settings },
          { tabUntil([](T& t) -> QWidget* { return t.buttonTitled(QStringLiteral("Open Permission Help")); }), keyPress(Qt::Key_Space) },
          [](T& t) {
              // Space on Open Permission Help opened the panel.
              QWidget* help = t.helpPanel();
              ASSERT_NE(help, nullptr) << "the help panel opened";
              EXPECT_TRUE(pollUntil([&] { return help->isActiveWindow(); })) << "the help panel takes the keys";
              t.settle();
              EXPECT_TRUE(t.popover->isVisible());
              // The popup counts a point on the panel as its own, so a click there does not close
              // it.
              EXPECT_TRUE(t.popover->ownsPoint(help->geometry().center())) << "a click on the panel is the popup's own";
              t.press(Qt::Key_Escape, Qt::NoModifier);
              // Escape closes the panel first.
              EXPECT_EQ(t.helpPanel(), nullptr) << "Escape closed the help panel";
              ASSERT_TRUE(t.popover->isVisible()) << "and not the popup";
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); })) << "the popup is active again";
              t.settle();
              // The opener is ringed again once the popup takes the keys.
              t.expectRingAround(t.buttonTitled(QStringLiteral("Open Permission Help")));
          } },
        { "the permission help's Close button returns to the popup, which takes the keys again",
          { TableSurface::popup, MenuBarPage::settings }, { clickOnControl(openHelpButton) },
          [](T& t) {
              // The click opened the panel.
              ASSERT_NE(t.helpPanel(), nullptr);
              // Both spellings, with and without the ampersand of a shortcut letter.
              t.clickOn(t.buttonTitled(QStringLiteral("&Close")) ? t.buttonTitled(QStringLiteral("&Close"))
                                                                 : t.buttonTitled(QStringLiteral("Close")));
              EXPECT_EQ(t.helpPanel(), nullptr);
              EXPECT_TRUE(t.popover->isVisible());
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); }));
              // The popup takes the Tab again and rings where it lands.
              t.press(Qt::Key_Tab, Qt::NoModifier);
              t.expectRingAround(t.focused());
          } },
        { "the permission help asked for twice is one panel, and a terminal closes the popup, not the panel",
          { TableSurface::popup, MenuBarPage::settings }, { clickOnControl(openHelpButton) },
          [openHelpButton](T& t) {
              // Kept to check it is the same panel later.
              QPointer<QWidget> help = t.helpPanel();
              ASSERT_NE(help, nullptr);
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              // A second ask from the popup.
              t.clickOn(openHelpButton(t));
              // Still one panel, the same one.
              EXPECT_EQ(t.helpPanels().size(), 1) << "a second panel over the first";
              EXPECT_EQ(t.helpPanel(), help.data());
              // Asking again brings it to the front.
              EXPECT_TRUE(pollUntil([&] { return help && help->isActiveWindow(); })) << "the open panel comes to the front";
              t.settle();
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              // The terminal takes the activation from the popup.
              t.activateTerminal();
              // The popup closes on losing the activation, the panel stays.
              EXPECT_FALSE(t.popover->isVisible()) << "a click in the terminal closes the popup";
              EXPECT_TRUE(help && help->isVisible()) << "and leaves the panel up beside it";
          } },
        { "the Grant panel stays open while a terminal has the focus, and goes once the permission is held", popupMain,
          { clickOnControl(grantButton) },
          [&touchpadReadable](T& t) {
              // The Grant button's panel, by the guide.
              QPointer<QWidget> panel = t.grantPanel();
              ASSERT_NE(panel, nullptr) << "the Grant button's panel opened";
              ASSERT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.settle();
              t.activateTerminal();
              // Five settles, 30.0 on the scheduler, while the terminal stays active.
              for (int i = 0; i < 5; ++i)
                  t.settle();
              // The panel must stay while commands are typed elsewhere.
              EXPECT_TRUE(panel && panel->isVisible()) << "the help closed while its commands were being typed";
              // No restart question while the permission is missing.
              EXPECT_EQ(t.restartQuestions, 0);
              // The grant, seen at the next poll of the settle after.
              touchpadReadable = true;
              t.settle();
              // The panel goes once the touchpad reads.
              EXPECT_FALSE(panel && panel->isVisible()) << "the help stayed after the grant";
              // No question is asked while the panel is still up.
              EXPECT_EQ(t.restartQuestionsOverThePanel, 0) << "a restart question over the open help";
              // The count depends on the model: no question when it reports the raw trackpad ready
              // after the grant, one otherwise.
              EXPECT_EQ(t.restartQuestions, t.model().rawTrackpadReady() ? 0 : 1);
              // Put back so the next rows see the touchpad unreadable.
              touchpadReadable = false;
              t.model().refreshPermissions();
          } },
        { "the Grant panel asked for again by keys is raised, and Escape returns to the popup's keys", popupMain,
          { tabUntil(grantButton), keyPress(Qt::Key_Space) },
          [grantButton](T& t) {
              // Space on the ringed Grant button opened it.
              QPointer<QWidget> panel = t.grantPanel();
              ASSERT_NE(panel, nullptr) << "the Grant button's panel opened";
              EXPECT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.settle();
              // The popup is made active again, the panel still up behind.
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              t.settle();
              // Ringed again after the popup's activation.
              t.expectRingAround(grantButton(t));
              // Space asks for the panel a second time.
              t.press(Qt::Key_Space, Qt::NoModifier);
              // The same panel object, raised.
              EXPECT_EQ(t.grantPanel(), panel.data()) << "the open panel, not a new one";
              EXPECT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.settle();
              // Escape closes the panel.
              t.press(Qt::Key_Escape, Qt::NoModifier);
              EXPECT_EQ(t.grantPanel(), nullptr) << "Escape closed the panel";
              ASSERT_TRUE(t.popover->isVisible()) << "and not the popup";
              EXPECT_TRUE(pollUntil([&] { return t.popover->isActiveWindow(); }));
              t.settle();
              // The ring returns to the Grant button.
              t.expectRingAround(grantButton(t));
              // Tab goes on from the Grant button to another control.
              t.press(Qt::Key_Tab, Qt::NoModifier);
              EXPECT_NE(t.focused(), grantButton(t));
              t.expectRingAround(t.focused());
          } },
        { "Escape from the permission help opened by keys gives the focus back, ringed, to Open Permission Help, and Tab goes on from there",
          popupSettings, { tabUntil(openHelpButton), keyPress(Qt::Key_Space) }, escapeBackToOpenHelp },
        // The button takes no focus from the click: the focus was elsewhere on the page.
        { "Escape from the permission help opened by a click gives the focus back, ringed, to Open Permission Help, and Tab goes on from there",
          popupSettings, { keyPress(Qt::Key_Tab), clickOnControl(openHelpButton) }, escapeBackToOpenHelp },
        { "asked for again, the permission help says what holds now", popupSettings, { clickOnControl(openHelpButton) },
          [openHelpButton, &ruleInstalled](T& t) {
              // Opened with the rule not installed.
              QPointer<QWidget> help = t.helpPanel();
              ASSERT_NE(help, nullptr);
              // The text opened with matches the helpText for an unreadable touchpad.
              EXPECT_EQ(panelText(help), PrivacyAccess::helpText(PrivacyPane::inputMonitoring, TouchpadAccess::unreadable));
              // The rule installed in a terminal meanwhile, the touchpad still unreadable.
              ruleInstalled = true;
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              // A second ask, from the popup.
              t.clickOn(openHelpButton(t));
              EXPECT_EQ(t.helpPanels().size(), 1);
              EXPECT_EQ(t.helpPanel(), help.data());
              // The open panel now says the rule is installed, from the same panel object.
              EXPECT_EQ(panelText(help), PrivacyAccess::helpText(PrivacyPane::inputMonitoring, TouchpadAccess::unreadableRuleInstalled))
                  << "the panel kept the text it opened with";
              // Reset for the next rows.
              ruleInstalled = false;
          } },
        { "an open permission help stays above the popup when the popup opens again", popupSettings,
          { clickOnControl(openHelpButton) },
          [](T& t) {
              // Kept to check across the popup's close and reopening.
              QPointer<QWidget> help = t.helpPanel();
              ASSERT_NE(help, nullptr);
              // At its centre the panel is what the screen shows.
              ASSERT_TRUE(pollUntil([&] { return help && onTopAtItsCentre(help); }));
              t.popover->activateWindow();
              t.waitActive(t.popover.get());
              // The terminal closes the popup, leaving the panel up.
              t.activateTerminal();
              ASSERT_FALSE(t.popover->isVisible());
              ASSERT_TRUE(help && help->isVisible());
              // Back at the same point where it first opened, over the panel.
              t.popover->presentAt(QPoint(900, 30));
              t.waitActive(t.popover.get());
              t.settle();
              // The popup's frame covers the panel's centre, so the stacking order matters.
              ASSERT_TRUE(t.popover->frameGeometry().contains(help->frameGeometry().center())) << "the two overlap";
              // The panel stays on top of the reopened popup.
              EXPECT_TRUE(pollUntil([&] { return help && onTopAtItsCentre(help); })) << "the panel is under the popup";
          } },
        // The tour.
        { "Return, Return from the welcome page stays on step 2", { TableSurface::tour, MenuBarPage::main, OnboardingStep::welcome },
          { keyPress(Qt::Key_Return), keyPress(Qt::Key_Return) },
          [](T& t) {
              // The first Return goes to the volume step; the second may not go back.
              EXPECT_NE(t.tourPage<VolumeOnboardingStep>(), nullptr) << "Return went back";
              EXPECT_EQ(t.tour->step(), OnboardingStep::volume);
              // Continue waits for the practice, so nothing is ringed.
              EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "Continue waits for the practice: nothing ringed";
          } },
        { "Tab to Skip Tour, Return, Return finishes the tour with Launch at login still off",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::welcome },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<WelcomeOnboardingStep>()->skipButton(); }), keyPress(Qt::Key_Return),
            keyPress(Qt::Key_Return) },
          [](T& t) {
              // Return on Skip Tour and Return on the next page finished the tour once.
              EXPECT_EQ(t.toursFinished, 1);
              // Launch at login was not switched on by the keys.
              EXPECT_FALSE(t.model().launchAtLogin());
          } },
        { "Back by key to the welcome page rings Get Started, and Return goes on from there",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::volume },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<VolumeOnboardingStep>()->navigation()->backButton(); }),
            keyPress(Qt::Key_Return) },
          [](T& t) {
              // Return on Back from the volume step went to the welcome page.
              auto* welcome = t.tourPage<WelcomeOnboardingStep>();
              ASSERT_NE(welcome, nullptr);
              // Get Started, ringed because keys brought the page.
              t.expectRingAround(welcome->getStartedButton());
              t.press(Qt::Key_Return, Qt::NoModifier);
              // Return on it goes to the volume step again.
              EXPECT_EQ(t.tour->step(), OnboardingStep::volume);
          } },
        { "a step opened by a click holds its first control unringed, and the first Tab rings it there",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::volume },
          { clickOnControl([](T& t) -> QWidget* { return t.tourPage<VolumeOnboardingStep>()->skipButton(); }),
            clickOnControl([](T& t) -> QWidget* { return t.tourPage<VolumeOnboardingStep>()->navigation()->primaryButton(); }) },
          [](T& t) {
              // A click on Skip and one on the primary button reached the modifier step.
              auto* step = t.tourPage<ModifierOnboardingStep>();
              ASSERT_NE(step, nullptr);
              // The first stop of the step by the reading order.
              QWidget* first = ZeriReadingOrder::firstStop(step);
              ASSERT_NE(first, nullptr);
              EXPECT_EQ(t.focused(), first) << "the focus is on " << describe(t.focused());
              // Clicks, not keys, opened it: no ring yet.
              t.expectNoRingOnFocus();
              t.press(Qt::Key_Tab, Qt::NoModifier);
              // The first Tab rings that same control.
              t.expectRingAround(first);
          } },
        { "a click-left focus does not take Return in the tour", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { clickOnControl([](T& t) -> QWidget* { return t.tourPage<ThreeFingerOnboardingStep>()->actionPicker(); }),
            clickOnControl([](T& t) -> QWidget* { return t.tourPage<ThreeFingerOnboardingStep>()->actionPicker(); }),
            keyPress(Qt::Key_Return) },
          [](T& t) {
              // Still on the three-finger step.
              ASSERT_NE(t.tourPage<ThreeFingerOnboardingStep>(), nullptr);
              // Return on a focus left by a click opens nothing.
              EXPECT_FALSE(t.tourPage<ThreeFingerOnboardingStep>()->actionPicker()->view()->isVisible())
                  << "Return opened the list the focus was left on by a click";
          } },
        { "the tour's Action list opens again after a choice", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<ThreeFingerOnboardingStep>()->actionPicker(); }), keyPress(Qt::Key_Space),
            keyPress(Qt::Key_Down), keyPress(Qt::Key_Return) },
          [](T& t) {
              // Space, Down and Return chose from the list.
              QComboBox* action = t.tourPage<ThreeFingerOnboardingStep>()->actionPicker();
              // The choice Down made in this list is none.
              EXPECT_EQ(t.model().threeFingerAction(), ThreeFingerAction::none) << "Return stored the choice";
              // Return closed the list.
              EXPECT_FALSE(action->view()->isVisible());
              // The list keeps the ring after the choice.
              t.expectRingAround(action);
              t.press(Qt::Key_Space, Qt::NoModifier);
              // Space opens it again.
              EXPECT_TRUE(action->view()->isVisible()) << "Space opens it again";
              t.press(Qt::Key_Escape, Qt::NoModifier);
              // Escape closes the list, not the step.
              EXPECT_FALSE(action->view()->isVisible());
              EXPECT_NE(t.tourPage<ThreeFingerOnboardingStep>(), nullptr) << "Escape closed the list only";
              t.press(Qt::Key_Down, Qt::AltModifier);
              // Alt+Down opens it again.
              EXPECT_TRUE(action->view()->isVisible()) << "Alt+Down opens it again";
              t.press(Qt::Key_Up, Qt::NoModifier);
              t.press(Qt::Key_Return, Qt::NoModifier);
              // One row up from none is playPause in this list.
              EXPECT_EQ(t.model().threeFingerAction(), ThreeFingerAction::playPause);
              t.press(Qt::Key_Return, Qt::NoModifier);
              // With the list closed, Return opens it too.
              EXPECT_TRUE(action->view()->isVisible()) << "Return opens it too";
          } },
        { "Space on Continue without testing hands the focus to Continue; the next step rings nothing until Tab",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::modifier },
          { tabUntil([](T& t) -> QWidget* { return t.tourPage<ModifierOnboardingStep>()->skipButton(); }), keyPress(Qt::Key_Space) },
          [](T& t) {
              // The focus went from Continue without testing to Continue, ringed.
              t.expectRingAround(t.tourPage<ModifierOnboardingStep>()->navigation()->primaryButton());
              // Return on Continue goes to the next step.
              t.press(Qt::Key_Return, Qt::NoModifier);
              auto* next = t.tourPage<ThreeFingerOnboardingStep>();
              ASSERT_NE(next, nullptr);
              // The next step rings nothing until a Tab.
              EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "ringed: " << describe(ZeriKeyboardRule::ringedWidget());
              // The trigger picker's selection before Return, to compare after.
              const QVariant trigger = next->triggerPicker()->selection();
              t.press(Qt::Key_Return, Qt::NoModifier);
              // Return neither moves on nor picks a trigger.
              EXPECT_EQ(t.tourPage<ThreeFingerOnboardingStep>(), next) << "Return waits for Continue";
              EXPECT_EQ(next->triggerPicker()->selection(), trigger) << "and picks no option";
              // The first Tab rings where it lands.
              t.press(Qt::Key_Tab, Qt::NoModifier);
              t.expectRingAround(t.focused());
          } },
        { "a click in the tour ends the ring", { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger },
          { keyPress(Qt::Key_Tab), clickOnControl([](T& t) -> QWidget* { return chosen(t.tourPage<ThreeFingerOnboardingStep>()->triggerPicker()); }) },
          [](T&) { EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr); } },
        { "Tab and Shift+Tab on a step opened by key ring the step's controls, never the tour's ×, which a click alone presses",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::welcome }, { keyPress(Qt::Key_Return) },
          [](T& t) {
              // Return on the welcome page went to the volume step.
              ASSERT_NE(t.tourPage<VolumeOnboardingStep>(), nullptr);
              // The × in the tour's header.
              QWidget* close = t.tour->header()->closeButton();
              // The volume step's stops.
              const QList<QWidget*> stops = ZeriReadingOrder::chain(t.tour->currentPage());
              // Forward with Tab, backward with Shift+Tab.
              for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
                  // Two more presses than stops, so the focus wraps past each end at least once.
                  for (int i = 0; i < stops.size() + 2; ++i) {
                      // Backtab needs the Shift modifier.
                      t.press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                      // Never the ×: it is no Tab stop.
                      EXPECT_NE(t.focused(), close);
                      EXPECT_TRUE(stops.contains(t.focused())) << describe(t.focused()) << " is no stop of the step";
                      t.expectRingAround(t.focused());
                  }
              }
              // Neither key ends the tour.
              t.press(Qt::Key_Return, Qt::NoModifier);
              t.press(Qt::Key_Space, Qt::NoModifier);
              EXPECT_EQ(t.toursDismissed, 0) << "a key ended the tour";
              // The click on × dismisses it once, without finishing.
              t.clickOn(close);
              EXPECT_EQ(t.toursDismissed, 1) << "a click on × ends it";
              EXPECT_EQ(t.toursFinished, 0);
          } },
        { "a click in the tour acts while its permission help stays open, and the help goes once the permission is held",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger }, { clickOnControl(allowTouchpad) },
          [&touchpadReadable](T& t) {
              // The Allow button's panel, opened by the guide through the tour's flow.
              QPointer<QWidget> panel = t.grantPanel();
              ASSERT_NE(panel, nullptr) << "the tour's Allow button opened the help panel";
              ASSERT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.settle();
              // The three-finger step, to check it stays.
              auto* step = t.tourPage<ThreeFingerOnboardingStep>();
              ASSERT_NE(step, nullptr);
              // The click, which the window manager answers by making the tour active.
              t.tourWindow->activateWindow();
              t.waitActive(t.tourWindow.get());
              // A click on Continue without testing.
              t.clickOn(step->skipButton());
              // Three settles, 18.0 on the scheduler.
              for (int i = 0; i < 3; ++i)
                  t.settle();
              // Still on the same step.
              EXPECT_EQ(t.tourPage<ThreeFingerOnboardingStep>(), step);
              // The button hid itself, so its action applied.
              EXPECT_FALSE(step->skipButton()->isVisible()) << "Continue without testing was not applied";
              // Continue is enabled.
              EXPECT_TRUE(step->navigation()->isPrimaryEnabled());
              // The panel stayed up while the tour had the focus.
              EXPECT_TRUE(panel && panel->isVisible()) << "the help closed while the tour had the focus";
              // Nothing relaunched while the permission was missing.
              EXPECT_EQ(t.relaunches, 0);
              // The touchpad becomes readable (the rule applied in a terminal): seen at the next poll.
              touchpadReadable = true;
              t.settle();
              // The panel goes once the touchpad reads.
              EXPECT_FALSE(panel && panel->isVisible()) << "the help stayed after the grant";
              // No restart question while a tour is open.
              EXPECT_EQ(t.restartQuestions, 0) << "no question during the tour";
              // One relaunch unless the model reports the raw trackpad ready.
              EXPECT_EQ(t.relaunches, t.model().rawTrackpadReady() ? 0 : 1);
              // Put back for the next rows.
              touchpadReadable = false;
              t.model().refreshPermissions();
          } },
        { "a permission help opened from the tour outlives the tour's window",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger }, { tabUntil(allowTouchpad), keyPress(Qt::Key_Space) },
          [](T& t) {
              // Opened by Space on the ringed Allow button.
              QPointer<QWidget> panel = t.grantPanel();
              ASSERT_NE(panel, nullptr) << "the tour's Allow button opened the help panel";
              EXPECT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.settle();
              // The tour ends, and its window goes.
              t.tourWindow->layout()->removeWidget(t.tour.get());
              t.tour->setParent(nullptr);
              t.tour.reset();
              t.tourWindow.reset();
              t.settle();
              // The panel belongs to the guide, not to the tour's window.
              EXPECT_TRUE(panel && panel->isVisible()) << "the panel went with the tour's window";
          } },
        { "Escape from a permission help opened in the tour gives the focus back, ringed, to its Allow button",
          { TableSurface::tour, MenuBarPage::main, OnboardingStep::threeFinger }, { tabUntil(allowTouchpad), keyPress(Qt::Key_Space) },
          [allowTouchpad](T& t) {
              // Opened by Space on the ringed Allow button.
              QPointer<QWidget> panel = t.grantPanel();
              ASSERT_NE(panel, nullptr);
              ASSERT_TRUE(pollUntil([&] { return panel && panel->isActiveWindow(); }));
              t.settle();
              // Escape with the panel active.
              t.press(Qt::Key_Escape, Qt::NoModifier);
              EXPECT_EQ(t.grantPanel(), nullptr) << "Escape closed the panel";
              // The tour's window takes the activation back.
              ASSERT_TRUE(pollUntil([&] { return t.tourWindow->isActiveWindow(); })) << "the tour is active again";
              t.settle();
              // The Allow button is ringed again, found anew by its title.
              t.expectRingAround(allowTouchpad(t));
          } },
        // The Stats window.
        // The Stats window holds no control: Tab stops nowhere that shows no ring (its scroll view, the
        // chart), and a ring never lies outside the window.
        { "Tab in the Stats window stops only where a ring shows inside it", { TableSurface::statsWindow }, { },
          [](T& t) {
              // Four Tabs, each checked on its own.
              for (int i = 0; i < 4; ++i) {
                  t.press(Qt::Key_Tab, Qt::NoModifier);
                  // The focus after this Tab.
                  QWidget* focus = t.focused();
                  SCOPED_TRACE(describe(focus));
                  // A focus on a widget that takes Tab, other than the window itself, must show a
                  // ring inside the window; any other focus, none.
                  if (focus && focus != t.statsWindow.get() && (focus->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                      // Every corner of the ring must lie in the window.
                      EXPECT_TRUE(ringFitsInWindow(focus)) << "its ring lies outside the window";
                      t.expectRingAround(focus);
                  } else {
                      // Where Tab stops on no control, no ring stands.
                      EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr);
                  }
              }
          } },
    };

    // Each row gets its own windows; closeAll runs after each.
    for (const TableRow& row : rows) {
        // Names the row in every failure inside it.
        SCOPED_TRACE(row.name);
        // The surface of the row's start.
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
        // The inputs in order.
        for (const TableInput& input : row.inputs) {
            switch (input.kind) {
            case TableInput::key:
                // The key goes to the active window.
                press(input.keyCode, input.modifiers);
                break;
            case TableInput::tabTo: {
                // Looked up now, with the surface open.
                QWidget* target = input.control(*this);
                // A missing target does not end the row; the loop below is skipped.
                EXPECT_NE(target, nullptr);
                // Until the keyboard has it: a control the focus was only placed on is rung by a Tab too.
                for (int i = 0; target && i < 40 && (focused() != target || ZeriKeyboardRule::ringedWidget() != target); ++i)
                    press(Qt::Key_Tab, Qt::NoModifier);
                // Reports the target Tab never reached.
                EXPECT_EQ(focused(), target) << "Tab never reached " << describe(target);
                break;
            }
            case TableInput::click:
                // clickOn stops on a null control.
                clickOn(input.control(*this));
                break;
            case TableInput::scrollAway:
                // The wheel when the key code is Key_unknown; page keys otherwise.
                scrollOutOfSight(input.control(*this), input.keyCode == Qt::Key_unknown);
                break;
            }
        }
        // The row's own check, after every input.
        row.onScreen(*this);
        // Closes the row's windows before the next row opens its own.
        closeAll();
    }
}

} // namespace
} // namespace tavirel::test
