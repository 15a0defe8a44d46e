#pragma once

#include "Core/OnboardingApplicationPolicy.h"
#include "Core/OnboardingWindowPresentation.h"
#include "Core/ScreenGeometry.h"
#include "Platform/Display/Screens.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Overlay/OverlayPanelAnimation.h"
#include "Platform/Session/Workspace.h"
#include "Platform/Time/Scheduler.h"
#include "Services/PermissionFlowCoordinating.h"
#include "Services/PermissionPane.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tavirel {

class AppearancePreferences;
class HapticFeedbackPerforming;
class OnboardingPresentationState;
class OnboardingView;
class OnboardingWindow;
class TavirelModel;

// Owns the first-run tour's window. It follows the model's `showOnboarding`: true opens a borderless
// window over the whole screen under the pointer and fades it in; false fades it out. Escape, or a
// permission request, shrinks the tour into a centred rounded window (1040 × 780 at most) first. It
// also ends the tour: onboarding is marked complete and, when the permission guide asked for it while
// the tour showed, the program relaunches. A permission help opened from the tour outlives it. With no screen at all the tour waits and opens as soon as a
// screen appears. Main thread only.
class OnboardingWindowController final : public QObject {
    Q_OBJECT

public:
    // Everything the controller works with; the referenced objects outlive it.
    struct Environment {
        Scheduler* scheduler = nullptr;  // the window's fade and move
        Screens* screens = nullptr;
        Workspace* workspace = nullptr;  // screen changes
        NotificationCenter* notifications = nullptr;
        HapticFeedbackPerforming* haptics = nullptr;
        AppearancePreferences* appearance = nullptr; // the pickers follow the glass preference; may be null
        OnboardingPictures pictures;
        // The application's windows, searched for the placeholder settings window.
        std::function<QList<QWidget*>()> applicationWindows;
        // Whether the permission guide asked for a relaunch while the tour showed (and forget it).
        std::function<bool()> consumeOnboardingRelaunch;
        // The shell's relaunch.
        std::function<void()> relaunch;
        // Whether the desktop shows the tray icon; unset: it does.
        std::function<bool()> hasTray;
        // The tour's window wants the program shown as a regular application, its end as a tray icon
        // only; the desktop has no such switch, so this may be left empty.
        std::function<void(ApplicationActivationPolicy)> setActivationPolicy;
    };

    static constexpr double transitionDuration = 0.38;
    static constexpr double fadeInDuration = 0.35;
    static constexpr double fadeOutDuration = 0.3;
    static constexpr double windowedCornerRadius = 24;

    OnboardingWindowController(TavirelModel& model, PermissionFlowCoordinating& permissionFlow, Environment environment,
                               QObject* parent = nullptr);
    ~OnboardingWindowController() override;

    // The application's own top-level windows (the default list of windows).
    static QList<QWidget*> applicationWindowList();

    void present();
    void dismiss();
    void reassertFrame();
    void transitionToWindowed(std::function<void()> completion = { });
    void flushWindowedCompletions();
    void performPermissionHandoff(PermissionPane pane);
    void finishOnboarding(bool relaunchIfNeeded);
    // The screen under the pointer, else the main screen, else the first one, else none.
    std::optional<ScreenFrames> targetScreen() const;

    OnboardingWindow* window() const { return window_; }
    OnboardingView* view() const { return view_; }
    OnboardingPresentationState& presentation() const { return *presentation_; }
    OnboardingWindowPresentation windowPresentation() const { return windowPresentation_; }
    bool isTransitioningToWindowed() const { return isTransitioningToWindowed_; }
    bool isWaitingForScreen() const { return waitingForScreen_; }
    size_t waitingCompletions() const { return windowedCompletions_.size(); }
    // Windows still fading out.
    int closingWindows() const { return static_cast<int>(closing_.size()); }

    static QRect toRect(const ScreenRect& rect);
    static ScreenRect toScreenRect(const QRect& rect);

private:
    void showOnboardingChanged(bool show);
    std::optional<ScreenFrames> screenOfWindow() const;
    void setActivationPolicy(ApplicationActivationPolicy policy);

    struct Closing {
        QPointer<OnboardingWindow> window;
        std::unique_ptr<OverlayPanelAnimation> fade;
    };

    TavirelModel& model_;
    PermissionFlowCoordinating& permissionFlow_;
    Environment env_;
    std::unique_ptr<OnboardingPresentationState> presentation_;
    QPointer<OnboardingWindow> window_;
    QPointer<OnboardingView> view_;
    OnboardingWindowPresentation windowPresentation_ = OnboardingWindowPresentation::fullScreen;
    bool isTransitioningToWindowed_ = false;
    bool waitingForScreen_ = false;
    std::vector<std::function<void()>> windowedCompletions_;
    std::optional<bool> lastShowOnboarding_;
    Workspace::ObserverToken screenObserver_;
    OverlayPanelAnimation fadeIn_;
    OverlayPanelAnimation move_;
    std::vector<Closing> closing_;
};

} // namespace tavirel
