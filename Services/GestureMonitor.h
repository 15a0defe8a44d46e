#pragma once

#include "Core/AccidentalInputGuard.h"
#include "Core/ControlTarget.h"
#include "Core/HapticDetentTracker.h"
#include "Core/ModifierKey.h"
#include "Core/OverlaySnapshot.h"
#include "Core/RotationVolumeMapper.h"
#include "Core/SensitivityLevel.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerClickContactHistory.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Core/ZeriAction.h"
#include "Platform/Input/ClickTap.h"
#include "Platform/Input/InputMonitors.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Platform/Time/Scheduler.h"
#include "Platform/Session/ScreenLock.h"
#include "Platform/Session/Workspace.h"
#include "Services/KeyDownTimestampHolder.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace tavirel {

class BrightnessService;
class HapticFeedbackPerforming;
class KeyboardActionService;
class MediaControlService;
class MouseClickInterceptor;
class SystemVolumeService;
class TrackpadTouchMonitor;

// The coordinator of all gesture input: touchpad contact frames, system rotation events, the held
// modifier, key-downs for the typing guard, three-finger clicks (through the click tap) and taps. It
// applies rotation to the output volume, the display brightness or key actions, plays detents, fires
// the three-finger action and reports every change through its outputs. It keeps no settings: each
// is read from its provider whenever needed. Main thread only; the key-down holder is the one piece
// that another thread (the click tap's) reads.
class GestureMonitor final {
public:
    // The platform the monitor listens to and acts through.
    struct Platform {
        InputMonitors* inputMonitors;
        Workspace* workspace;
        ClickTap* clickTap;
        MultitouchDevices* multitouchDevices;
        // Runs deferred main-thread work; its uptime is the clock of every gesture time.
        Scheduler* scheduler;
        std::shared_ptr<KeyEvents> keyEvents;
        std::shared_ptr<ScreenLock> screenLock;

        static Platform system();
    };

    // Label under which the contact-frame handler asks the typing guard whether clicks may be swallowed.
    static const QString& clickInterceptionContext();
    // How long after a volume step its level and mute state are reused instead of read again.
    static constexpr double volumeCacheWindow = 0.5;
    // The shortest time between two rotation steps of the `actions` target.
    static constexpr double actionRepeatWindow = 0.12;
    // System rotation events are ignored this long after a rotation from the contacts.
    static constexpr double systemRotationQuietTime = 0.08;
    // Steps smaller than this many degrees are ignored.
    static constexpr double minimumStepDegrees = 0.05;

    // Without `hapticFeedback` no detent is played.
    GestureMonitor(std::shared_ptr<SystemVolumeService> volumeService, std::shared_ptr<BrightnessService> brightnessService,
        std::unique_ptr<HapticFeedbackPerforming> hapticFeedback, std::function<bool()> isAccessibilityTrusted,
        Platform platform);
    ~GestureMonitor();
    GestureMonitor(const GestureMonitor&) = delete;
    GestureMonitor& operator=(const GestureMonitor&) = delete;

    // Providers, read on every use. Until the owner replaces them the monitor runs plainly: enabled on
    // volume, no modifier, arrow keys for the action target, no custom shortcut, a three-finger click
    // playing or pausing. These are not the settings' defaults (which the model holds and installs).
    std::function<bool()> isEnabled = [] { return true; };
    std::function<SensitivityLevel()> sensitivity = [] { return SensitivityLevel::medium; };
    std::function<ControlTarget()> controlTarget = [] { return ControlTarget::volume; };
    std::function<bool()> modifierEnabled = [] { return false; };
    std::function<ModifierKey()> modifierKey = [] { return ModifierKey::alt; };
    std::function<ControlTarget()> modifierTarget = [] { return ControlTarget::brightness; };
    std::function<ZeriAction()> leftAction = [] { return ZeriAction::arrowLeft; };
    std::function<ZeriAction()> rightAction = [] { return ZeriAction::arrowRight; };
    std::function<QString()> leftCustomShortcut = [] { return QString(); };
    std::function<QString()> rightCustomShortcut = [] { return QString(); };
    std::function<ZeriAction()> modifierLeftAction = [] { return ZeriAction::arrowLeft; };
    std::function<ZeriAction()> modifierRightAction = [] { return ZeriAction::arrowRight; };
    std::function<QString()> modifierLeftCustomShortcut = [] { return QString(); };
    std::function<QString()> modifierRightCustomShortcut = [] { return QString(); };
    std::function<bool()> playPauseGestureEnabled = [] { return true; };
    std::function<ThreeFingerActivation()> threeFingerActivation = [] { return ThreeFingerActivation::click; };
    std::function<ThreeFingerAction()> threeFingerAction = [] { return ThreeFingerAction::playPause; };
    std::function<QString()> threeFingerCustomShortcut = [] { return QString(); };

    // Outputs, called on the main thread.
    std::function<void(const OverlaySnapshot&)> onVolumeChanged = [](const OverlaySnapshot&) { };
    // Target, percent points moved by the step (|new − old| × 100), whether the modifier chose the target.
    std::function<void(ControlTarget, double, bool)> onAdjustment = [](ControlTarget, double, bool) { };
    std::function<void(const QString&)> onInputActivity = [](const QString&) { };
    std::function<void()> onBackendChanged = [] { };
    std::function<void(ThreeFingerAction)> onThreeFinger = [](ThreeFingerAction) { };
    std::function<void(const QString&)> onAction = [](const QString&) { };

    // "Touchpad contacts + fallback", "System rotation events" or "Touchpad contacts idle".
    QString inputBackendDescription() const;
    // The contact monitor has a backend with at least one armed touchpad.
    bool hasActiveRawTrackpadInput() const;

    // Begins listening (stopping first, so a second start doubles nothing).
    void start();
    // Removes every source and resets the typing state.
    void stop();
    // Re-arms the touchpad backend and retries the Accessibility-backed sources.
    void refreshPermissionBackedMonitors();

    // The modifier-flag bit of a key, as InputMonitors::modifierFlags() reports it.
    static uint64_t eventFlag(ModifierKey key);

    // For tests: the touch monitor and the click interceptor the monitor owns.
    TrackpadTouchMonitor& touchMonitor() { return *touchMonitor_; }
    MouseClickInterceptor& clickInterceptor() { return *clickInterceptor_; }
    const std::shared_ptr<KeyDownTimestampHolder>& keyDownTimestamp() const { return keyDownTimestamp_; }
    double lastSyntheticActionTime() const { return lastSyntheticActionTime_; }
    std::optional<double> lastContinuousApplyTime() const { return lastContinuousApplyTime_; }

private:
    struct ResolvedTarget {
        ControlTarget target;
        bool viaModifier;
    };

    // Sources, start and stop.
    void handle(const InputEvent& event, const QString& source);
    void handlePossibleThreeFingerClick();
    void handleContactFrame(const ThreeFingerClickContactHistory::Snapshot& snapshot, double now);
    void startAccessibilityBackedMonitors();
    void observeSystemRearmEvents();
    void rearmTrackpadBackend();
    void endBrightnessGesture();

    // Rotation.
    void apply(double rotationDegrees, const QString& source, double now, std::optional<double> elapsedTime);
    double secondsSinceRealKeyDown(double now) const;
    bool gestureAllowedDespiteTyping(const QString& context, double now, double secondsSinceKeyDown);
    bool gestureAllowedDespiteTyping(const QString& context);
    ResolvedTarget resolvedTarget();
    bool isModifierHeld(ModifierKey key) const;
    float continuousDelta(double degrees, double now, std::optional<double> elapsedTime);
    void applyVolumeDelta(float change, double rotationDegrees, double now, bool viaModifier);
    void applyBrightnessDelta(float change, double rotationDegrees, bool viaModifier);
    void applyAction(double rotationDegrees, bool viaModifier);

    // Three-finger actions.
    void handleThreeFingerTap();
    void handleInterceptedThreeFinger(bool mediaAlreadyFired);
    void triggerThreeFinger(const QString& source);
    // The shared tail of both: log, report the source, perform, report the action.
    void fireThreeFinger(const QString& source, bool mediaAlreadyFired);
    bool performThreeFingerAction(ThreeFingerAction action, bool mediaAlreadyFired);

    std::shared_ptr<SystemVolumeService> volumeService_;
    std::shared_ptr<BrightnessService> brightnessService_;
    std::unique_ptr<HapticFeedbackPerforming> hapticFeedback_;
    Platform platform_;
    const Uptime& uptime_;
    const RotationVolumeMapper mapper_ { };
    HapticDetentTracker volumeDetents_;
    HapticDetentTracker brightnessDetents_;
    std::unique_ptr<TrackpadTouchMonitor> touchMonitor_;
    std::shared_ptr<MediaControlService> mediaService_;
    std::unique_ptr<KeyboardActionService> actionService_;
    std::shared_ptr<MouseClickInterceptor> clickInterceptor_;
    InputMonitors::MonitorToken globalMonitor_;
    InputMonitors::MonitorToken localMonitor_;
    std::vector<Workspace::ObserverToken> systemObservers_;
    Workspace::ObserverToken screenParametersObserver_;
    double gestureRotation_ = 0;
    double lastTouchRotationTime_ = 0;
    std::optional<double> lastContinuousApplyTime_;
    std::optional<float> cachedVolume_;
    bool cachedMuted_ = false;
    double lastVolumeApplyTime_ = 0;
    double lastActionApplyTime_ = 0;
    const AccidentalInputGuard inputGuard_ { };
    double lastSyntheticActionTime_ = Uptime::never;
    std::set<QString> typingSuppressionLoggedContexts_;
    std::optional<int64_t> lastPushedClickPeak_;
    // The running brightness of the current gesture, as the service last wrote it; empty between
    // gestures (whenever the service's gesture cache is dropped).
    std::optional<float> brightnessGestureLevel_;
    const std::shared_ptr<KeyDownTimestampHolder> keyDownTimestamp_ = std::make_shared<KeyDownTimestampHolder>();
    InputMonitors::MonitorToken keyDownGlobalMonitor_;
    InputMonitors::MonitorToken keyDownLocalMonitor_;
    const std::function<bool()> isAccessibilityTrusted_;
    // Lets handlers installed elsewhere find out whether the monitor still exists.
    std::shared_ptr<GestureMonitor*> self_;
};

} // namespace tavirel
