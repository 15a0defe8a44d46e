/*
 * Opens, reshapes and closes the first-run tour's window as the model's `showOnboarding` flag
 * changes. `present` builds a full-screen OnboardingWindow around an OnboardingView and fades it
 * in. Escape and permission requests go through `transitionToWindowed`, which animates the frame
 * and corner radius and runs queued completions when the move ends. `dismiss` clears `window_` and
 * `view_` at once and parks the old window in `closing_` until its fade-out ends, so a new tour
 * can open meanwhile. Every deferred callback holds a QPointer to the controller and checks it
 * before use.
 */
#include "Views/Onboarding/OnboardingWindowController.h"

#include "Core/OnboardingWindowGeometry.h"
#include "Core/OnboardingWindowPolicy.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Onboarding/OnboardingPresentationState.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Onboarding/OnboardingWindow.h"

#include <QApplication>

#include <cmath>

namespace tavirel {

namespace {

// Linear interpolation: progress 0 gives `from`, 1 gives `to`; from 0 to 24 at 0.5 gives 12.
double lerp(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

// Each field is interpolated and rounded on its own; x from 100 to 200 at progress 0.25 gives 125.
QRect lerp(const QRect& from, const QRect& to, double progress)
{
    return QRect(static_cast<int>(std::lround(lerp(from.x(), to.x(), progress))),
                 static_cast<int>(std::lround(lerp(from.y(), to.y(), progress))),
                 static_cast<int>(std::lround(lerp(from.width(), to.width(), progress))),
                 static_cast<int>(std::lround(lerp(from.height(), to.height(), progress))));
}

// A screen whose frame or visible frame is empty is passed over by `targetScreen` and
// `screenOfWindow`.
bool hasArea(const ScreenFrames& screen)
{
    return !screen.frame.isEmpty() && !screen.visibleFrame.isEmpty();
}

} // namespace

QRect OnboardingWindowController::toRect(const ScreenRect& rect)
{
    // Whole pixels: the left and top edges round, the size keeps its exact width and height.
    return QRect(static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
                 static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height)));
}

ScreenRect OnboardingWindowController::toScreenRect(const QRect& rect)
{
    return { double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height()) };
}

OnboardingWindowController::OnboardingWindowController(TavirelModel& model, PermissionFlowCoordinating& permissionFlow,
                                                       Environment environment, QObject* parent)
    : QObject(parent)
    , model_(model)
    , permissionFlow_(permissionFlow)
    , env_(std::move(environment))
    , presentation_(std::make_unique<OnboardingPresentationState>())
    , fadeIn_(*env_.scheduler)
    , move_(*env_.scheduler)
{
    // The connection delivers later changes; the call at the end of the constructor delivers the
    // current value.
    connect(&model, &TavirelModel::showOnboardingChanged, this, &OnboardingWindowController::showOnboardingChanged);
    QPointer<OnboardingWindowController> weak(this);
    screenObserver_ = env_.workspace->addObserver(WorkspaceEvent::screenParametersDidChange, [weak] {
        if (!weak)
            return;
        // A tour that found no screen opens on the first one that appears.
        if (weak->waitingForScreen_ && weak->model_.showOnboarding())
            weak->present();
        // Runs on every screen change, right after a waiting tour opens too; it does nothing while
        // there is no window.
        weak->reassertFrame();
    });
    // The current value first, as a subscription delivers it: with the flag off this closes any
    // placeholder settings window.
    showOnboardingChanged(model.showOnboarding());
}

// The windows go with their controller, at once: at the program's end no turn of the main loop is
// left to take a window handed to it, and one left standing would go only after the toolkit.
OnboardingWindowController::~OnboardingWindowController()
{
    // Dropped first, so no screen-change callback reaches the controller while its windows are
    // deleted.
    screenObserver_.reset();
    for (Closing& closing : closing_)
        delete closing.window.data();
    delete window_.data();
}

QList<QWidget*> OnboardingWindowController::applicationWindowList()
{
    return QApplication::topLevelWidgets();
}

void OnboardingWindowController::showOnboardingChanged(bool show)
{
    // `lastShowOnboarding_` starts empty, so the first value always acts; repeats of the same
    // value are ignored.
    if (lastShowOnboarding_ == show)
        return;
    lastShowOnboarding_ = show;
    if (show)
        present();
    else
        dismiss();
}

void OnboardingWindowController::setActivationPolicy(ApplicationActivationPolicy policy)
{
    if (env_.setActivationPolicy)
        env_.setActivationPolicy(policy);
}

std::optional<ScreenFrames> OnboardingWindowController::targetScreen() const
{
    // The screen under the cursor is returned without the `hasArea` check the fallback list gets.
    if (auto screen = env_.screens->screenUnderCursor())
        return screen;
    for (const ScreenFrames& screen : env_.screens->screens()) {
        if (hasArea(screen))
            return screen;
    }
    return std::nullopt;
}

std::optional<ScreenFrames> OnboardingWindowController::screenOfWindow() const
{
    if (!window_)
        return std::nullopt;
    // The window belongs to the screen holding its centre; when no screen does, callers fall back
    // to `targetScreen`.
    const QPoint centre = window_->geometry().center();
    for (const ScreenFrames& screen : env_.screens->screens()) {
        if (hasArea(screen) && screen.frame.contains(centre))
            return screen;
    }
    return std::nullopt;
}

void OnboardingWindowController::present()
{
    // Presenting while a window exists does nothing.
    if (window_)
        return;
    const std::optional<ScreenFrames> screen = targetScreen();
    if (!screen) {
        // The screen observer sees this flag and calls `present` again.
        waitingForScreen_ = true;
        return;
    }
    waitingForScreen_ = false;
    // Every new window starts full-screen, even when the previous one had been shrunk.
    windowPresentation_ = OnboardingWindowPresentation::fullScreen;
    presentation_->setWindowed(false);

    auto* window = new OnboardingWindow;
    window->setWindowTitle(QStringLiteral("Tavirel"));
    window->setGeometry(toRect(OnboardingWindowGeometry::frame(OnboardingWindowPresentation::fullScreen,
                                                               toScreenRect(screen->frame))));
    QPointer<OnboardingWindowController> weak(this);
    // Escape shrinks the tour into a window; it never closes it.
    window->onCancel = [weak] {
        if (weak)
            weak->transitionToWindowed();
    };

    OnboardingView::Callbacks callbacks;
    callbacks.onDismiss = [weak] {
        if (weak)
            weak->finishOnboarding(false);
    };
    callbacks.onFinish = [weak] {
        if (weak)
            weak->finishOnboarding(true);
    };
    callbacks.onRequestPermission = [weak](PermissionPane pane) {
        if (weak)
            weak->performPermissionHandoff(pane);
    };
    callbacks.hasTray = env_.hasTray;
    auto* view = new OnboardingView(model_, *presentation_, *env_.notifications, *env_.haptics, env_.pictures,
                                    std::move(callbacks));
    window->setContent(view);
    if (env_.appearance)
        ZeriGlass::followPreference(view, *env_.appearance);

    setActivationPolicy(OnboardingApplicationPolicy::activationPolicy(true));
    // Shown at opacity 0; `fadeIn_` raises the opacity.
    window->setWindowOpacity(0);
    window->show();
    window->raise();
    window->activateWindow();
    view->setFocus(Qt::ActiveWindowFocusReason);
    // The tour opens by itself, not by a key: its step's first control, without a ring.
    view->focusStep(Qt::OtherFocusReason);

    // Stored before `reassertFrame`, which returns early without a window.
    window_ = window;
    view_ = view;
    reassertFrame();

    // The opacity follows the ease-out progress; `window_` is checked because `dismiss` clears it.
    fadeIn_.start(fadeInDuration, [weak](double elapsed) {
        if (weak && weak->window_)
            weak->window_->setWindowOpacity(zeriTransitionProgress(ZeriTransition::easeOut(fadeInDuration), elapsed));
    });
    // Sets the frame once more on the next turn, after this turn's show, raise and activation.
    env_.scheduler->nextTurn([weak] {
        if (weak)
            weak->reassertFrame();
    });
}

void OnboardingWindowController::reassertFrame()
{
    if (!window_)
        return;
    std::optional<ScreenFrames> screen = screenOfWindow();
    if (!screen)
        screen = targetScreen();
    if (!screen)
        return;
    // Full-screen covers the whole frame; windowed is placed within the visible frame.
    const QRect area = windowPresentation_ == OnboardingWindowPresentation::fullScreen ? screen->frame : screen->visibleFrame;
    window_->setGeometry(toRect(OnboardingWindowGeometry::frame(windowPresentation_, toScreenRect(area))));
}

void OnboardingWindowController::transitionToWindowed(std::function<void()> completion)
{
    // Queued before the checks so that every early return below still runs it through the flush.
    if (completion)
        windowedCompletions_.push_back(std::move(completion));
    std::optional<ScreenFrames> screen = screenOfWindow();
    if (!screen)
        screen = targetScreen();
    // With no window or no screen, queued completions run at once.
    if (!window_ || !screen) {
        flushWindowedCompletions();
        return;
    }
    // Already windowed: during a move the completion waits for the move's end; otherwise it runs
    // now.
    if (windowPresentation_ == OnboardingWindowPresentation::windowed) {
        if (!isTransitioningToWindowed_)
            flushWindowedCompletions();
        return;
    }
    windowPresentation_ = OnboardingWindowPresentation::windowed;
    isTransitioningToWindowed_ = true;
    presentation_->setWindowed(true);

    const QRect from = window_->geometry();
    const QRect to = toRect(OnboardingWindowGeometry::frame(OnboardingWindowPresentation::windowed,
                                                            toScreenRect(screen->visibleFrame)));
    // The corner radius moves with the frame, from the view's current radius to
    // `windowedCornerRadius`: from 0 at progress 0.5 it is 12.
    const double fromRadius = view_ ? view_->windowCornerRadius() : 0;
    QPointer<OnboardingWindowController> weak(this);
    move_.start(transitionDuration, [weak, from, to, fromRadius](double elapsed) {
        if (!weak || !weak->window_)
            return;
        const double p = zeriTransitionProgress(ZeriTransition::easeInOut(transitionDuration), elapsed);
        weak->window_->setGeometry(lerp(from, to, p));
        if (weak->view_)
            weak->view_->setWindowCornerRadius(lerp(fromRadius, windowedCornerRadius, p));
        // Before the duration has elapsed this is a mid-move frame.
        if (elapsed < transitionDuration)
            return;
        // The move is over.
        weak->window_->raise();
        weak->window_->activateWindow();
        weak->isTransitioningToWindowed_ = false;
        weak->flushWindowedCompletions();
    });
}

void OnboardingWindowController::flushWindowedCompletions()
{
    std::vector<std::function<void()>> waiting;
    // Swapped out first, so a completion that queues another one adds to a fresh list rather than
    // the one being walked.
    waiting.swap(windowedCompletions_);
    for (auto& completion : waiting)
        completion();
}

void OnboardingWindowController::performPermissionHandoff(PermissionPane pane)
{
    QPointer<OnboardingWindowController> weak(this);
    // The permission flow starts only once the window is windowed, from a source frame derived
    // from its settled geometry.
    transitionToWindowed([weak, pane] {
        if (!weak || !weak->window_)
            return;
        const ScreenRect source = OnboardingWindowGeometry::permissionSourceFrame(toScreenRect(weak->window_->geometry()));
        weak->permissionFlow_.start(pane, QRectF(source.x, source.y, source.width, source.height));
    });
}

void OnboardingWindowController::finishOnboarding(bool relaunchIfNeeded)
{
    // `consumeOnboardingRelaunch` runs whenever it is set, even for the header's close, so a
    // pending relaunch is forgotten when the tour is dismissed there.
    model_.completeOnboarding();
    const bool relaunchPending = env_.consumeOnboardingRelaunch && env_.consumeOnboardingRelaunch();
    if (relaunchIfNeeded && relaunchPending && env_.relaunch)
        env_.relaunch();
}

void OnboardingWindowController::dismiss()
{
    waitingForScreen_ = false;
    // A permission help opened from the tour stays open, and its hand-off goes on: its commands may
    // still be being typed in a terminal when the tour ends.
    if (env_.applicationWindows) {
        for (QWidget* widget : env_.applicationWindows()) {
            // Placeholder settings windows are closed even when no tour window exists.
            if (widget && OnboardingWindowPolicy::isPlaceholderSettingsWindow(widget->windowTitle().toStdString())) {
                widget->hide();
                widget->close();
            }
        }
    }
    if (!window_)
        return;
    QPointer<OnboardingWindow> closing = window_;
    // Cleared at once, so a `present` during the fade-out opens a new window while the old one
    // fades.
    window_ = nullptr;
    view_ = nullptr;
    // Both stopped so their callbacks no longer move or brighten the closing window.
    fadeIn_.stop();
    move_.stop();
    isTransitioningToWindowed_ = false;
    auto fade = std::make_unique<OverlayPanelAnimation>(*env_.scheduler);
    // The fade starts from the current opacity: at 0.6 from an unfinished fade-in, halfway gives
    // 0.3.
    const double startOpacity = closing->windowOpacity();
    QPointer<OnboardingWindowController> weak(this);
    fade->start(fadeOutDuration, [weak, closing, startOpacity](double elapsed) {
        if (closing) {
            const double p = zeriTransitionProgress(ZeriTransition::easeIn(fadeOutDuration), elapsed);
            closing->setWindowOpacity(startOpacity * (1 - p));
        }
        if (elapsed < fadeOutDuration || !weak)
            return;
        // The fade is over: the window goes; the program returns to the tray only if no new tour
        // window opened meanwhile and the tour is still meant to be closed.
        if (closing) {
            closing->hide();
            closing->close();
            closing->deleteLater();
        }
        // With the controller gone, the window is left as it is and the policy is not restored.
        if (!weak->window_ && !weak->model_.showOnboarding())
            weak->setActivationPolicy(OnboardingApplicationPolicy::activationPolicy(false));
        // Forget the finished fade on a later turn: this runs inside it.
        weak->env_.scheduler->nextTurn([weak] {
            if (!weak)
                return;
            // Drops every fade that has stopped, including fades that finished earlier.
            std::erase_if(weak->closing_, [](const Closing& c) { return !c.fade->isRunning(); });
        });
    });
    // `closing_` owns the fade animation, keeping it alive while it runs.
    closing_.push_back({ closing, std::move(fade) });
}

} // namespace tavirel
