#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Platform/Session/LoginItemError.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Onboarding/CompleteOnboardingStep.h"
#include "Views/Onboarding/ModifierKeycap.h"
#include "Views/Onboarding/RotationGestureGuide.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingCloseButton.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPageTitle.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "Views/Onboarding/VolumeOnboardingStep.h"
#include "Views/Onboarding/WelcomeOnboardingStep.h"

#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriReadingOrder.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "support/KeyPresses.h"

#include <QGraphicsProxyWidget>
#include <QAccessible>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>

#include <cmath>

using namespace tavirel;
using T = ControlTarget;

namespace {

class OnboardingViewTest : public test::OnboardingTest {
protected:
    void adjust(const char* target, bool viaModifier, int delta)
    {
        post(OnboardingNotificationNames::tavirelAdjustment,
             { { "target", QString::fromLatin1(target) }, { "viaModifier", viaModifier }, { "percentDelta", delta } });
    }
    void pressReturn()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &press);
        settle();
    }
    void startAt(OnboardingStep step) { setenv("TAVIREL_ONBOARDING_STEP", QByteArray::number(rawValue(step)).constData(), 1); }

    // Where the window as shown differs from what a full repaint draws now by more than `tolerance` in
    // a channel; empty when nowhere.
    QRect staleArea(int tolerance)
    {
        const QImage shown = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        view->viewport()->repaint();
        const QImage fresh = view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.size(), fresh.size());
        const auto differs = [tolerance](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
                || std::abs(qBlue(a) - qBlue(b)) > tolerance;
        };
        QRect stale;
        for (int y = 0; y < std::min(shown.height(), fresh.height()); ++y)
            for (int x = 0; x < std::min(shown.width(), fresh.width()); ++x)
                if (differs(shown.pixel(x, y), fresh.pixel(x, y)))
                    stale |= QRect(x, y, 1, 1);
        return stale;
    }

    // A colour whose blue clearly leads: the tour's accent (dimmed on a button that waits).
    static bool isBlue(const QColor& c) { return c.blue() > 60 && c.blue() > c.red() + 40 && c.blue() > c.green(); }
};

const char* stepName(OnboardingStep step)
{
    const char* names[] = { "welcome", "volume", "modifier", "three-finger", "complete" };
    return names[rawValue(step) - 1];
}

} // namespace

// Every step on the 1180 × 820 canvas: the header's dot of the step and the page's main button are
// drawn in the tour's blue.
TEST_F(OnboardingViewTest, RendersEveryStepAtTheDesignSize)
{
    makeView();
    for (OnboardingStep step : allCases<OnboardingStep>()) {
        view->tour().navigate(step);
        settle();
        const QImage image = grab();
        save(image, QStringLiteral("onboarding-%1-%2").arg(rawValue(step)).arg(QString::fromLatin1(stepName(step))));
        ASSERT_EQ(image.size(), QSize(1180, 820));
        const QPointF dot = view->mapFromCanvas(view->header()->dotRect(rawValue(step) - 1).center()
                                                + view->header()->graphicsProxyWidget()->pos());
        EXPECT_TRUE(isBlue(image.pixelColor(dot.toPoint()))) << stepName(step);
        const QList<OnboardingButton*> buttons = view->currentPage()->findChildren<OnboardingButton*>();
        const auto primary = std::find_if(buttons.begin(), buttons.end(),
                                          [](OnboardingButton* b) { return b->style() == OnboardingButtonStyle::primary; });
        ASSERT_NE(primary, buttons.end());
        const QColor button = image.pixelColor(view->viewCentreOf(*primary) + QPoint(0, 14));
        EXPECT_TRUE(isBlue(button)) << stepName(step) << " " << button.name().toStdString();
    }
}

// Each page puts the settings it teaches into a usable state as it shows, and says what it shows.
TEST_F(OnboardingViewTest, EachStepWritesItsSettingsWhenShownAndShowsItsTexts)
{
    TavirelModel& m = model();
    m.setControlTarget(T::actions);
    m.setModifierTarget(T::actions);
    m.setModifierEnabled(false);
    m.setPlayPauseEnabled(false);

    startAt(OnboardingStep::welcome);
    makeView();
    auto* welcome = page<WelcomeOnboardingStep>();
    ASSERT_TRUE(welcome);
    EXPECT_EQ(welcome->pageTitle()->eyebrow(), "WELCOME TO TAVIREL");
    EXPECT_EQ(welcome->pageTitle()->title(), "Turn your touchpad into something magical.");
    EXPECT_EQ(welcome->pageTitle()->detail(), "Rotate with two fingers. Click with three. Feel every move.");
    EXPECT_EQ(m.controlTarget(), T::actions) << "the welcome page writes nothing";

    view->tour().navigate(OnboardingStep::volume);
    auto* volume = page<VolumeOnboardingStep>();
    ASSERT_TRUE(volume);
    EXPECT_EQ(m.controlTarget(), T::volume);
    EXPECT_EQ(volume->pageTitle()->title(), "Turn to change volume.");
    EXPECT_EQ(volume->pageTitle()->detail(), "Place two fingers on your touchpad and rotate. Go slowly for precision.");
    EXPECT_EQ(volume->statusLabel()->text(), "Turn two fingers to continue");
    EXPECT_EQ(volume->dial().systemImage(), "speaker.wave.2.fill");
    // The tilted dial and the rotation guide are read as two elements, the dial by its level alone.
    QAccessibleInterface* stage = QAccessible::queryAccessibleInterface(volume->findChild<OnboardingStage*>());
    ASSERT_TRUE(stage);
    EXPECT_TRUE(stage->text(QAccessible::Name).isEmpty());
    QStringList elements;
    for (int i = 0; i < stage->childCount(); ++i)
        if (!static_cast<QWidget*>(stage->child(i)->object())->isHidden())
            elements << stage->child(i)->text(QAccessible::Name);
    EXPECT_EQ(elements, (QStringList { QStringLiteral("%1 percent").arg(m.volumePercent()),
                            QStringLiteral("Rotate two fingers on the touchpad") }));
    EXPECT_FALSE(volume->picker()->isEnabled());
    EXPECT_FALSE(volume->navigation()->isPrimaryEnabled());
    EXPECT_TRUE(volume->skipButton()->isVisibleTo(volume));

    view->tour().navigate(OnboardingStep::modifier);
    auto* modifier = page<ModifierOnboardingStep>();
    ASSERT_TRUE(modifier);
    EXPECT_TRUE(m.modifierEnabled());
    EXPECT_EQ(m.modifierTarget(), T::brightness);
    EXPECT_EQ(modifier->pageTitle()->title(), "Hold a key. Turn a second control.");
    EXPECT_EQ(modifier->pageTitle()->detail(), "Hold Alt, then rotate to control brightness.");
    EXPECT_EQ(modifier->statusLabel()->text(), "Hold Alt, then rotate");
    QStringList keyNames;
    for (const auto& segment : modifier->keyPicker()->segments())
        keyNames << segment.title;
    EXPECT_EQ(keyNames, (QStringList { "Shift", "Ctrl", "Alt", "Super" }));
    EXPECT_EQ(modifier->dial().systemImage(), "sun.max.fill");

    view->tour().navigate(OnboardingStep::threeFinger);
    auto* threeFinger = page<ThreeFingerOnboardingStep>();
    ASSERT_TRUE(threeFinger);
    EXPECT_TRUE(m.playPauseEnabled());
    EXPECT_EQ(threeFinger->pageTitle()->title(), "Make three fingers yours.");
    EXPECT_EQ(threeFinger->statusLabel()->text(), "Grant access to try it");

    view->tour().navigate(OnboardingStep::complete);
    auto* complete = page<CompleteOnboardingStep>();
    ASSERT_TRUE(complete);
    const auto rows = complete->shownSummary();
    EXPECT_EQ(rows[0], (CompleteOnboardingStep::SummaryRow { "Two-finger rotate", "Volume", "speaker.wave.2.fill" }));
    EXPECT_EQ(rows[1], (CompleteOnboardingStep::SummaryRow { "Alt + rotate", "Brightness", "sun.max.fill" }));
    EXPECT_EQ(rows[2], (CompleteOnboardingStep::SummaryRow { "Three-finger click", "Play / Pause", "playpause.fill" }));
    EXPECT_EQ(complete->pageTitle()->detail(), "Tavirel is configured and waiting in your system tray.");

    // The settings stay written after the tour, and with a step forced from the environment no step
    // was ever stored.
    view.reset();
    EXPECT_EQ(m.controlTarget(), T::volume);
    EXPECT_FALSE(rig.defaults.values.value(QString::fromLatin1(TavirelModel::Keys::onboardingStep)).has_value());
}

// The last page says where Tavirel waits: in the tray, or on a desktop without one, that a second start
// opens its popup.
TEST_F(OnboardingViewTest, TheLastPageSaysWhereTavirelWaits)
{
    const struct {
        bool tray;
        const char* detail;
        const char* footnote;
    } cases[] = {
        { true, "Tavirel is configured and waiting in your system tray.", "You can change any of this from the system tray." },
        { false, "Tavirel is configured and keeps working in the background.",
            "Start Tavirel again to open its popup and change any of this." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tray ? "tray" : "no tray");
        hasTray = [&c] { return c.tray; };
        makeView().tour().navigate(OnboardingStep::complete);
        settle();
        auto* complete = page<CompleteOnboardingStep>();
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->pageTitle()->detail(), c.detail);
        EXPECT_EQ(complete->footnoteLabel()->text(), c.footnote);
    }
}

TEST_F(OnboardingViewTest, ZeriPracticeCompletesOnThreeThreeTwoWithOneSuccessTap)
{
    startAt(OnboardingStep::volume);
    makeView();
    auto* volume = page<VolumeOnboardingStep>();
    ASSERT_TRUE(volume);
    adjust("volume", false, 3);
    adjust("volume", false, 3);
    EXPECT_FALSE(volume->isComplete());
    adjust("volume", false, 2);
    EXPECT_TRUE(volume->isComplete());
    adjust("volume", false, 4);
    settle();
    EXPECT_EQ(haptics.successes(), 1);
    EXPECT_EQ(volume->statusLabel()->text(), "Nice — gesture recognized");
    EXPECT_TRUE(volume->navigation()->isPrimaryEnabled());
    EXPECT_TRUE(volume->picker()->isEnabled());
    EXPECT_FALSE(volume->skipButton()->isVisibleTo(volume));
    EXPECT_EQ(volume->guideVisibility(), 0.0);
    EXPECT_FALSE(volume->guide().isAnimating()) << "the hint tile stops once it has left";

    // Malformed notifications through the centre are dropped on the modifier page too.
    view->tour().navigate(OnboardingStep::modifier);
    post(OnboardingNotificationNames::tavirelAdjustment, { { "target", "brightness" }, { "percentDelta", 9 } });
    post(OnboardingNotificationNames::tavirelAdjustment, { { "target", 7 }, { "viaModifier", true }, { "percentDelta", 9 } });
    EXPECT_EQ(view->tour().modifierProgress(), 0);
    adjust("brightness", true, 9);
    EXPECT_TRUE(page<ModifierOnboardingStep>()->isComplete());
}

TEST_F(OnboardingViewTest, OnlyARealChangeOfTheModifierSettingsRestartsItsPractice)
{
    startAt(OnboardingStep::modifier);
    makeView();
    auto* modifier = page<ModifierOnboardingStep>();
    ASSERT_TRUE(modifier);
    modifier->skipButton()->click();
    settle();
    ASSERT_TRUE(modifier->isComplete());
    EXPECT_EQ(modifier->statusLabel()->text(), "Practice skipped — not tested");

    model().setModifierTarget(model().modifierTarget()); // written back unchanged, as the page does on show
    EXPECT_TRUE(modifier->isComplete());
    model().setModifierKey(ModifierKey::super);
    settle();
    EXPECT_FALSE(modifier->isComplete());
    EXPECT_EQ(modifier->statusLabel()->text(), "Hold Super, then rotate");
    EXPECT_TRUE(modifier->skipButton()->isVisibleTo(modifier));
    EXPECT_FALSE(modifier->navigation()->isPrimaryEnabled());
    EXPECT_EQ(modifier->keycap().key(), ModifierKey::super);

    setenv("TAVIREL_ONBOARDING_DEMO", "1", 1);
    modifier->skipButton()->click();
    model().setModifierTarget(T::volume);
    EXPECT_TRUE(modifier->isComplete()) << "demo mode resets nothing";
}

// "Continue without testing" lets the tour go on, but no page claims a gesture that did not happen;
// one that happens afterwards is recognised as usual.
TEST_F(OnboardingViewTest, SkippedPracticesSayTheyWereSkippedUntilAGestureIsSeen)
{
    startAt(OnboardingStep::volume);
    makeView();
    auto* volume = page<VolumeOnboardingStep>();
    ASSERT_TRUE(volume);
    volume->skipButton()->click();
    settle();
    EXPECT_TRUE(volume->isSkipped());
    EXPECT_EQ(volume->statusLabel()->text(), "Practice skipped — not tested");
    EXPECT_FALSE(volume->statusLabel()->isComplete()) << "no success look for a skipped practice";
    EXPECT_TRUE(volume->navigation()->isPrimaryEnabled());

    // The page made again (back from the next step) still says so.
    view->tour().navigate(OnboardingStep::modifier);
    view->tour().navigate(OnboardingStep::volume, -1);
    settle();
    EXPECT_EQ(page<VolumeOnboardingStep>()->statusLabel()->text(), "Practice skipped — not tested");

    view->tour().navigate(OnboardingStep::threeFinger);
    settle();
    auto* threeFinger = page<ThreeFingerOnboardingStep>();
    ASSERT_TRUE(threeFinger);
    threeFinger->skipButton()->click();
    settle();
    EXPECT_EQ(threeFinger->statusLabel()->text(), "Practice skipped — not tested");
    post(OnboardingNotificationNames::tavirelPlayPause);
    settle();
    EXPECT_FALSE(threeFinger->isSkipped());
    EXPECT_EQ(threeFinger->statusLabel()->text(), "Three-finger click recognized");
}

// With no touchpad connected the practice pages say so instead of asking for a gesture, and the
// three-finger page offers no grant for it.
TEST_F(OnboardingViewTest, WithoutATouchpadThePracticePagesSaySo)
{
    rig.privacy->accessibilityTrusted = true;
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    startAt(OnboardingStep::threeFinger);
    makeView();
    auto* threeFinger = page<ThreeFingerOnboardingStep>();
    ASSERT_TRUE(threeFinger);
    EXPECT_EQ(threeFinger->statusLabel()->text(), OnboardingPracticePage::noTouchpadText);
    const QList<QWidget*> controls = threeFinger->permissionControls();
    ASSERT_FALSE(controls.isEmpty());
    auto* first = qobject_cast<ZeriLabel*>(controls[0]);
    ASSERT_TRUE(first) << "a label, not an Allow button";
    EXPECT_EQ(first->text(), ThreeFingerOnboardingStep::noTouchpadLabel);

    // A readable touchpad arrives: the page asks for the gesture again.
    rig.privacy->inputMonitoringTrusted = true;
    model().refreshPermissions();
    settle();
    EXPECT_EQ(threeFinger->statusLabel()->text(), "Try it on your touchpad");
}

// No sound output: the dial says so instead of a level of 0 %, and shows the level again once the
// output is back.
TEST_F(OnboardingViewTest, TheVolumeDialSaysWhenThereIsNoSoundOutput)
{
    rig.failVolumeReads(AudioObjectStatus::serverUnavailable);
    startAt(OnboardingStep::volume);
    makeView();
    auto* volume = page<VolumeOnboardingStep>();
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->dial().unavailableText(), "No sound output");
    EXPECT_EQ(volume->dial().accessibilityText(), "No sound output");

    rig.failVolumeReads(AudioObjectStatus::ok);
    model().refreshVolume();
    EXPECT_EQ(volume->dial().unavailableText(), "");
    EXPECT_EQ(volume->dial().accessibilityText(), "50 percent");
}

TEST_F(OnboardingViewTest, ReturnPressesTheDefaultButtonAndStepsSlideBothWays)
{
    makeView();
    view->activateWindow();
    settle();
    ASSERT_TRUE(page<WelcomeOnboardingStep>());
    pressReturn();
    ASSERT_TRUE(page<VolumeOnboardingStep>());
    EXPECT_EQ(model().onboardingStep(), OnboardingStep::volume);
    EXPECT_EQ(haptics.steps(), 1);

    // The step opened by Return waits for its practice: no control is ringed, and Return does not go
    // back (nor anywhere else) until Continue is enabled.
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr);
    pressReturn();
    EXPECT_TRUE(page<VolumeOnboardingStep>());
    EXPECT_EQ(model().onboardingStep(), OnboardingStep::volume);

    // Back: the new page comes in from the left while the old one leaves to the right.
    page<VolumeOnboardingStep>()->navigation()->backButton()->click();
    OnboardingPage* leaving = view->leavingPage();
    ASSERT_TRUE(leaving);
    scheduler.advance(0.05);
    const auto entering = view->placementOf(view->currentPage());
    const auto going = view->placementOf(leaving);
    ASSERT_TRUE(entering && going);
    EXPECT_LT(entering->offset, 0);
    EXPECT_GT(going->offset, 0);
    EXPECT_GT(going->opacity, entering->opacity);
    scheduler.advance(0.05);
    save(grab(), QStringLiteral("onboarding-transition-back"));
    settle();
    EXPECT_FALSE(view->leavingPage());
    EXPECT_EQ(view->placementOf(view->currentPage())->offset, 0);
    EXPECT_EQ(model().onboardingStep(), OnboardingStep::welcome);

    // By keys: Tab to "Skip Tour", Return; the last page starts ringed on "Start Using Tavirel", and
    // Return finishes the tour without touching "Launch Tavirel at login".
    auto* welcome = page<WelcomeOnboardingStep>();
    for (int i = 0; i < 10 && welcome->focusWidget() != welcome->skipButton(); ++i)
        test::pressKey(view.get(), Qt::Key_Tab);
    ASSERT_EQ(welcome->focusWidget(), welcome->skipButton());
    pressReturn();
    ASSERT_TRUE(page<CompleteOnboardingStep>());
    EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), ZeriKeyboardRule::defaultButtonFor(page<CompleteOnboardingStep>()));
    pressReturn();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(model().launchAtLogin());

    view->header()->closeButton()->click();
    EXPECT_EQ(dismissed, 1);
}

// The canvas only ever shrinks, by the smaller ratio; a click lands where the scaled button is.
TEST_F(OnboardingViewTest, CanvasScalesToFitAndInputFollowsIt)
{
    struct Row {
        QSize size;
        double scale;
    };
    for (const Row& row : { Row { { 590, 410 }, 0.5 }, Row { { 2360, 1640 }, 1.0 }, Row { { 1180, 410 }, 0.5 },
             Row { { 1040, 780 }, 1040.0 / 1180 } }) {
        makeView(row.size);
        EXPECT_DOUBLE_EQ(view->canvasScale(), row.scale) << row.size.width() << "x" << row.size.height();
        EXPECT_EQ(view->canvasRect().center(), QRectF(QPointF(0, 0), QSizeF(row.size)).center());
    }

    makeView(QSize(590, 410));
    auto* welcome = page<WelcomeOnboardingStep>();
    ASSERT_TRUE(welcome);
    clickThroughView(welcome->getStartedButton());
    EXPECT_TRUE(page<VolumeOnboardingStep>());
    clickThroughView(view->header()->closeButton());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(OnboardingViewTest, WindowedPresentationRoundsTheCanvasAndDropsTheEdgeFade)
{
    makeView();
    EXPECT_EQ(view->shownClipRadius(), 0);
    EXPECT_EQ(view->shownEdgeFadeOpacity(), 1);
    presentation.setWindowed(true);
    scheduler.advance(0.19);
    EXPECT_GT(view->shownClipRadius(), 0);
    EXPECT_LT(view->shownClipRadius(), 24);
    scheduler.advance(0.2);
    EXPECT_EQ(view->shownClipRadius(), 24);
    EXPECT_EQ(view->shownEdgeFadeOpacity(), 0);
}

TEST_F(OnboardingViewTest, ThreeFingerPageFollowsPermissionsAndHandsRequestsToItsHost)
{
    startAt(OnboardingStep::threeFinger);
    makeView();
    auto* page3 = page<ThreeFingerOnboardingStep>();
    ASSERT_TRUE(page3);
    const auto texts = [&] {
        QStringList out;
        for (QWidget* control : page3->permissionControls()) {
            if (auto* button = qobject_cast<OnboardingButton*>(control))
                out << button->text();
            else if (auto* label = qobject_cast<ZeriLabel*>(control))
                out << label->text();
        }
        return out;
    };
    EXPECT_EQ(texts(), (QStringList { "Allow Touchpad Access", "Allow Key Control" }));

    qobject_cast<OnboardingButton*>(page3->permissionControls().at(1))->click();
    EXPECT_EQ(requested, (std::vector<PermissionPane> { PermissionPane::accessibility }));

    rig.privacy->inputMonitoringTrusted = true;
    model().refreshPermissions();
    EXPECT_EQ(texts(), (QStringList { "Touchpad Access — Allowed", "Allow Key Control" }));
    EXPECT_EQ(page3->statusLabel()->text(), "Grant access to try it");
    model().setThreeFingerAction(ThreeFingerAction::lockComputer);
    EXPECT_EQ(texts(), (QStringList { "Touchpad Access — Allowed" }));
    EXPECT_EQ(page3->statusLabel()->text(), "Try it on your touchpad");

    post(OnboardingNotificationNames::tavirelPlayPause);
    post(OnboardingNotificationNames::tavirelPlayPause);
    settle();
    EXPECT_EQ(haptics.successes(), 2);
    EXPECT_EQ(page3->statusLabel()->text(), "Three-finger click recognized");
    model().setThreeFingerAction(ThreeFingerAction::nextTab);
    EXPECT_TRUE(page3->isComplete()) << "a new action keeps the success";
    model().setThreeFingerActivation(ThreeFingerActivation::tap);
    EXPECT_FALSE(page3->isComplete());
    EXPECT_EQ(page3->statusLabel()->text(), "Grant access to try it");
}

TEST_F(OnboardingViewTest, DemoModeStartsWithThePracticeDoneAndBothPermissionsGranted)
{
    setenv("TAVIREL_ONBOARDING_DEMO", "1", 1);
    startAt(OnboardingStep::threeFinger);
    makeView();
    auto* page3 = page<ThreeFingerOnboardingStep>();
    ASSERT_TRUE(page3);
    EXPECT_TRUE(page3->isComplete());
    for (QWidget* control : page3->permissionControls())
        EXPECT_TRUE(qobject_cast<ZeriLabel*>(control)) << "shown as allowed";
    EXPECT_EQ(page3->permissionControls().size(), 2);
}

// A login item that cannot be written: the switch shows that nothing starts at login, and the page
// says why under it.
TEST_F(OnboardingViewTest, CompletionShowsTheLoginItemErrorUnderTheSwitch)
{
    startAt(OnboardingStep::complete);
    makeView();
    auto* complete = page<CompleteOnboardingStep>();
    ASSERT_TRUE(complete);
    EXPECT_FALSE(complete->errorLabel()->isVisibleTo(complete));

    rig.loginItem->failure = LoginItemError(LoginItemError::Code::notWritten, QStringLiteral("/x"), QStringLiteral("full"));
    click(complete->launchSwitch(), QPointF(complete->launchSwitch()->width() / 2.0, complete->launchSwitch()->height() / 2.0));
    EXPECT_FALSE(model().launchAtLogin());
    EXPECT_FALSE(complete->launchSwitch()->isOn());
    EXPECT_TRUE(complete->errorLabel()->isVisibleTo(complete));
    EXPECT_EQ(complete->errorLabel()->text(), "Launch at login could not be updated: The login item /x could not be written: full");

    rig.loginItem->failure.reset();
    model().setLaunchAtLogin(true);
    EXPECT_FALSE(complete->errorLabel()->isVisibleTo(complete));
}

TEST_F(OnboardingViewTest, EscapeClosesAnOpenDropDownBeforeTheTourTakesIt)
{
    startAt(OnboardingStep::threeFinger);
    makeView();
    OnboardingWindow window;
    int cancels = 0;
    window.onCancel = [&] { ++cancels; };
    window.setContent(view.get());
    window.resize(1180, 820);
    window.show();
    view->setFocus(Qt::ActiveWindowFocusReason);
    settle();
    auto* picker = page<ThreeFingerOnboardingStep>()->actionPicker();
    picker->showPopup();
    settle();
    ASSERT_TRUE(picker->view()->isVisible());
    test::pressKey(&window, Qt::Key_Escape);
    EXPECT_FALSE(picker->view()->isVisible()) << "the list closes first";
    EXPECT_EQ(cancels, 0);
    test::pressKey(&window, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1) << "then Escape does the tour's own thing";
    window.layout()->removeWidget(view.get());
    view->setParent(nullptr);
}

TEST_F(OnboardingViewTest, TabWalksAStepInReadingOrderWithAFocusRing)
{
    startAt(OnboardingStep::threeFinger);
    makeView();
    view->activateWindow();
    settle();
    OnboardingPage* step = view->currentPage();
    const QList<QWidget*> chain = view->readingOrder();
    // The step's: trigger (two segments), the two Allow buttons, the action menu, Back (Continue
    // waits), the skip. The header's close button is for a click only.
    ASSERT_GE(chain.size(), 6);
    EXPECT_FALSE(chain.contains(view->header()->closeButton()));
    EXPECT_EQ(chain, ZeriReadingOrder::chain(step));
    // Tab from where the focus is walks the whole chain (from its start when the focus is on none
    // of its stops) and comes back there.
    QWidget* start = step->focusWidget();
    OnboardingHeader* header = view->header();
    const QList<QWidget*> visited = test::tabThrough(view.get(), int(chain.size()), [step, header] {
        QWidget* focus = header->graphicsProxyWidget()->hasFocus() ? header->focusWidget() : step->focusWidget();
        EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), focus);
        return focus;
    });
    const qsizetype at = chain.indexOf(start);
    EXPECT_EQ(visited, chain.mid(at + 1) + chain.mid(0, at + 1));
    EXPECT_EQ(chain.constLast(), page<ThreeFingerOnboardingStep>()->skipButton());
    EXPECT_EQ(chain.indexOf(page<ThreeFingerOnboardingStep>()->actionPicker()),
              chain.indexOf(page<ThreeFingerOnboardingStep>()->permissionControls().constLast()) + 1);
}

// A step opened by a click shows no ring; one opened from the keyboard starts ringed on its primary
// button when that is enabled, and with no ring at all while the button waits for the practice, so
// that Return only ever goes forward.
TEST_F(OnboardingViewTest, AStepOpenedFromTheKeyboardStartsOnItsPrimaryButton)
{
    const auto clickOn = [this](QWidget* control) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewCentreOf(control));
        settle();
    };
    startAt(OnboardingStep::volume);
    makeView();
    view->activateWindow();
    settle();

    // By clicks: "Continue without testing", then "Continue".
    clickOn(page<VolumeOnboardingStep>()->skipButton());
    clickOn(page<VolumeOnboardingStep>()->navigation()->primaryButton());
    ASSERT_NE(page<ModifierOnboardingStep>(), nullptr);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr);

    // By keys: Tab to "Continue without testing", Space, Return.
    ModifierOnboardingStep* modifier = page<ModifierOnboardingStep>();
    for (int i = 0; i < 20 && modifier->focusWidget() != modifier->skipButton(); ++i)
        test::pressKey(view.get(), Qt::Key_Tab);
    test::pressKey(view.get(), Qt::Key_Space);
    settle();
    EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), modifier->navigation()->primaryButton());
    test::pressKey(view.get(), Qt::Key_Return);
    settle();
    auto* threeFinger = page<ThreeFingerOnboardingStep>();
    ASSERT_NE(threeFinger, nullptr);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr) << "Continue waits for the practice: nothing is ringed";
    const QString trigger = threeFinger->triggerPicker()->selection().toString();
    test::pressKey(view.get(), Qt::Key_Return);
    settle();
    EXPECT_EQ(page<ThreeFingerOnboardingStep>(), threeFinger) << "Return neither goes back nor on";
    EXPECT_EQ(threeFinger->triggerPicker()->selection().toString(), trigger) << "nor picks an option";

    // Tab rings the first control; Back by keys opens a step whose practice is done: ringed on Continue.
    test::pressKey(view.get(), Qt::Key_Tab);
    EXPECT_NE(ZeriKeyboardRule::ringedWidget(), nullptr);
    for (int i = 0; i < 20 && threeFinger->focusWidget() != threeFinger->navigation()->backButton(); ++i)
        test::pressKey(view.get(), Qt::Key_Tab);
    test::pressKey(view.get(), Qt::Key_Space);
    settle();
    modifier = page<ModifierOnboardingStep>();
    ASSERT_NE(modifier, nullptr);
    EXPECT_EQ(ZeriKeyboardRule::ringedWidget(), modifier->navigation()->primaryButton());
    // The practice was skipped on the way here, so Continue is a click away.
    clickOn(modifier->navigation()->primaryButton());
    ASSERT_NE(page<ThreeFingerOnboardingStep>(), nullptr);
    EXPECT_EQ(ZeriKeyboardRule::shownRing(), nullptr);
}

// What the window shows after "Continue without testing" is what a full repaint draws: no sliver of the
// old status line stays behind. With no touchpad connected the old line is the long one, so it is wider
// than the label becomes. The navigation bar stays where the pointer found it.
TEST_F(OnboardingViewTest, SkippingThePracticeLeavesNoStalePixels)
{
    rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    for (const QSize size : { QSize(1180, 820), QSize(1366, 768) }) {
        for (const OnboardingStep step : { OnboardingStep::volume, OnboardingStep::modifier, OnboardingStep::threeFinger }) {
            startAt(step);
            makeView(size);
            settle();
            view->repaint();
            auto* practice = qobject_cast<OnboardingPracticePage*>(view->currentPage());
            ASSERT_NE(practice, nullptr);
            ASSERT_EQ(practice->statusLabel()->text(), OnboardingPracticePage::noTouchpadText);
            const QPoint back = view->viewCentreOf(practice->navigation()->backButton());
            const QPoint next = view->viewCentreOf(practice->navigation()->primaryButton());
            practice->skipButton()->click();
            ASSERT_EQ(practice->statusLabel()->text(), OnboardingPracticePage::skippedText);
            // Frame by frame, as the screen shows the change.
            for (int frame = 0; frame < 90; ++frame) {
                scheduler.advance(1.0 / 60.0);
                QCoreApplication::processEvents();
            }
            // A partial repaint may round the backdrop's gradients a few levels apart.
            const QRect stale = staleArea(24);
            EXPECT_TRUE(stale.isEmpty()) << stepName(step) << " at " << size.width() << "x" << size.height() << ": "
                                         << stale.x() << "," << stale.y() << " " << stale.width() << "x" << stale.height();
            EXPECT_EQ(view->viewCentreOf(practice->navigation()->backButton()), back) << stepName(step);
            EXPECT_EQ(view->viewCentreOf(practice->navigation()->primaryButton()), next) << stepName(step);
            view.reset();
        }
    }
}

// The hint tile swings, breathes and pulses its glow for seconds on end, repainting only around itself:
// whatever it drew on one frame is covered by the next frame's repaint.
TEST_F(OnboardingViewTest, TheSwingingHintLeavesNoStalePixels)
{
    startAt(OnboardingStep::volume);
    makeView();
    view->repaint();
    for (int frame = 0; frame < 3 * 24; ++frame) {
        scheduler.advance(RotationGestureGuide::swingFrameInterval);
        QCoreApplication::processEvents();
        if (frame % 12 == 11) {
            // The faint ends of the glow and the shadow count too: a level of rounding is all that may differ.
            const QRect stale = staleArea(2);
            EXPECT_TRUE(stale.isEmpty()) << "frame " << frame << ": " << stale.x() << "," << stale.y() << " "
                                         << stale.width() << "x" << stale.height();
        }
    }
}

