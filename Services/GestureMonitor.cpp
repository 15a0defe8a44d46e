/*
 * Turns touchpad rotations, system rotation events and three-finger taps or clicks into volume,
 * brightness, keyboard actions and play/pause. start() first runs stop(), then wires the touch
 * monitor's callbacks, the click interceptor, the input monitors and the workspace observers; each
 * of those callbacks holds a weak pointer made from self_, so work still queued after the monitor
 * is destroyed finds nothing and does nothing. Every rotation step passes apply(): step size,
 * master switch and typing guard, then resolvedTarget() picks volume, brightness or actions, with
 * a held modifier choosing the alternative target. Three-finger gestures reach fireThreeFinger()
 * through triggerThreeFinger(), or through handleInterceptedThreeFinger() for clicks the tap
 * swallowed. Wake, session and space events rearm the touchpad backend.
 */
#include "Services/GestureMonitor.h"
#include "Core/BoundedMove.h"
#include "Platform/Time/QtScheduler.h"

#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Log/Log.h"
#include "Platform/Time/MainQueue.h"
#include "Services/AccessibilityBackedMonitorPolicy.h"
#include "Services/BrightnessService.h"
#include "Services/HapticFeedbackService.h"
#include "Services/KeyboardActionService.h"
#include "Services/MediaControlService.h"
#include "Services/MouseClickInterceptor.h"
#include "Services/PermissionService.h"
#include "Services/SystemVolumeService.h"
#include "Services/ThreeFingerClickInterceptionPolicy.h"
#include "Services/TrackpadTouchMonitor.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

constexpr const char* gestureLog = "Gesture";
// Both the global and the local monitor listen for these four event types; key-downs go to
// monitors of their own.
constexpr uint64_t gestureAndClickMask
    = InputEventMask::rotate | InputEventMask::beginGesture | InputEventMask::endGesture | InputEventMask::leftMouseDown;

const QString trackpadContactsSource = QStringLiteral("Touchpad contacts");
const QString backgroundMonitorSource = QStringLiteral("Background monitor");
const QString frontmostFallbackSource = QStringLiteral("Frontmost fallback");
const QString threeFingerTapSource = QStringLiteral("Three-finger tap");
const QString threeFingerClickSource = QStringLiteral("Three-finger click");

// Steps arrive at the frame rate: their debug lines are built only when someone reads them.
bool debugLogging()
{
    // The category is looked up once, but its debug switch is read on every call, so enabling
    // debug output while running takes effect at once.
    static const QLoggingCategory& category = Log::category(gestureLog);
    return category.isDebugEnabled();
}

// Like printf's %f: six decimals.
QString decimal(double value)
{
    return QString::number(value, 'f', 6);
}

// The key-down handlers hold the holder, not the monitor, so they keep recording while installed.
std::function<void(const InputEvent&)> keyDownRecorder(std::shared_ptr<KeyDownTimestampHolder> holder, const Uptime* uptime)
{
    // Key repeats are skipped, so holding a key down does not keep moving the time the typing
    // guard measures from; only fresh presses do.
    return [holder = std::move(holder), uptime](const InputEvent& event) {
        if (!event.isARepeat)
            holder->record(uptime->now());
    };
}

} // namespace

GestureMonitor::Platform GestureMonitor::Platform::system()
{
    return Platform { &InputMonitors::system(), &Workspace::system(), &ClickTap::system(), &MultitouchDevices::system(),
        &QtScheduler::shared(), KeyEvents::system(), ScreenLock::system() };
}

const QString& GestureMonitor::clickInterceptionContext()
{
    static const QString context = QStringLiteral("three-finger click interception");
    return context;
}

// Maps the stored modifier choice to its bit in the monitors' modifier flags; a value outside the
// four cases yields 0, which isModifierHeld() reads as not held.
uint64_t GestureMonitor::eventFlag(ModifierKey key)
{
    switch (key) {
    case ModifierKey::shift:
        return ModifierFlag::shift;
    case ModifierKey::ctrl:
        return ModifierFlag::ctrl;
    case ModifierKey::alt:
        return ModifierFlag::alt;
    case ModifierKey::super:
        return ModifierFlag::super;
    }
    return 0;
}

// The touch monitor, click interceptor and the media and action services are built from platform_
// and uptime_ in this list; an empty isAccessibilityTrusted falls back to PermissionService's
// check. self_ is the shared pointer every callback's weak pointer comes from.
GestureMonitor::GestureMonitor(std::shared_ptr<SystemVolumeService> volumeService,
    std::shared_ptr<BrightnessService> brightnessService, std::unique_ptr<HapticFeedbackPerforming> hapticFeedback,
    std::function<bool()> isAccessibilityTrusted, Platform platform)
    : volumeService_(std::move(volumeService))
    , brightnessService_(std::move(brightnessService))
    , hapticFeedback_(std::move(hapticFeedback))
    , platform_(std::move(platform))
    , uptime_(platform_.scheduler->uptime())
    , touchMonitor_(std::make_unique<TrackpadTouchMonitor>(*platform_.multitouchDevices, uptime_))
    , mediaService_(std::make_shared<MediaControlService>(platform_.keyEvents))
    , actionService_(std::make_unique<KeyboardActionService>(platform_.keyEvents, platform_.screenLock))
    , clickInterceptor_(MouseClickInterceptor::create(*platform_.clickTap, uptime_))
    , isAccessibilityTrusted_(isAccessibilityTrusted ? std::move(isAccessibilityTrusted)
                                                     : std::function<bool()>([] { return PermissionService::isAccessibilityTrusted(); }))
    , self_(std::make_shared<GestureMonitor*>(this))
{
}

// Destroying self_ expires the weak pointers the callbacks hold, so any callback still queued on
// the scheduler or main queue finds no monitor.
GestureMonitor::~GestureMonitor() = default;

QString GestureMonitor::inputBackendDescription() const
{
    // While raw contacts flow, the system rotation events still serve as a fallback; otherwise the
    // touch monitor describes its own state.
    if (touchMonitor_->isActive())
        return QStringLiteral("Touchpad contacts + fallback");
    return touchMonitor_->stateDescription();
}

bool GestureMonitor::hasActiveRawTrackpadInput() const
{
    return touchMonitor_->isActive();
}

// MARK: start and stop

void GestureMonitor::start()
{
    // start() may be called again: stop() first drops the old monitors, observers, timestamps and
    // logged contexts before new ones are added.
    stop();
    const std::weak_ptr<GestureMonitor*> weak = self_;
    // Hands the touch monitor the last real key-down time, read through the shared holder,
    // together with the guard's typing window.
    touchMonitor_->warmUpConfig = TrackpadTouchMonitor::WarmUpConfig {
        [holder = keyDownTimestamp_] { return holder->timestamp(); }, inputGuard_.typingWindow };
    // The time of each raw rotation is kept so handle() can drop system rotation events that
    // arrive within systemRotationQuietTime of it.
    touchMonitor_->onRotation = [weak](double degrees, double now, double elapsed) {
        if (auto self = weak.lock()) {
            (*self)->lastTouchRotationTime_ = now;
            (*self)->apply(degrees, trackpadContactsSource, now, elapsed);
        }
    };
    touchMonitor_->onThreeFingerTap = [weak] {
        if (auto self = weak.lock())
            (*self)->handleThreeFingerTap();
    };
    // Lifting every finger ends the typing guard's continuation, the continuous timing and the
    // brightness gesture, so the next touch starts afresh.
    touchMonitor_->onAllContactsLifted = [weak] {
        if (auto self = weak.lock()) {
            (*self)->lastSyntheticActionTime_ = Uptime::never;
            (*self)->lastContinuousApplyTime_.reset();
            (*self)->endBrightnessGesture();
        }
    };
    touchMonitor_->onContactFrame = [weak](const ThreeFingerClickContactHistory::Snapshot& snapshot, double now) {
        if (auto self = weak.lock())
            (*self)->handleContactFrame(snapshot, now);
    };
    // A touchpad plugged in or pulled out changes what the owner shows about the input.
    touchMonitor_->onDevicesRearmed = [weak] {
        if (auto self = weak.lock())
            (*self)->onBackendChanged();
    };
    // The touch monitor is started before the backend is logged, so the description shows its
    // state after starting.
    touchMonitor_->start();
    Log::info(gestureLog, QStringLiteral("Gesture monitor started with backend: %1").arg(inputBackendDescription()));
    onBackendChanged();

    // Runs on the click tap's thread: the media key goes out at once, the rest waits for the main thread.
    clickInterceptor_->onThreeFingerClick = [media = mediaService_, weak](bool firesMedia) {
        // firesMedia was decided on the main thread in handleContactFrame(); passing it on lets
        // the main thread skip a second play/pause.
        if (firesMedia)
            media->playPause();
        MainQueue::post([weak, firesMedia] {
            if (auto self = weak.lock())
                (*self)->handleInterceptedThreeFinger(firesMedia);
        });
    };
    // The tap shares the key-down holder and consumes the touch monitor's click snapshots, so it
    // can test typing and finger count on its own thread.
    clickInterceptor_->setKeyDownTimestampHolder(keyDownTimestamp_);
    clickInterceptor_->setClickSnapshotConsumer(touchMonitor_->clickSnapshotConsumer());
    // Starts the tap and the global key-down monitor only with Accessibility trust; otherwise a
    // later fallback click or rearm tries again.
    startAccessibilityBackedMonitors();

    Scheduler* scheduler = platform_.scheduler;
    // Global events are handed to the scheduler's next turn instead of being handled inside the
    // monitor's callback.
    globalMonitor_ = platform_.inputMonitors->addGlobalMonitor(gestureAndClickMask, [weak, scheduler](const InputEvent& event) {
        scheduler->nextTurn([weak, event] {
            if (auto self = weak.lock())
                (*self)->handle(event, backgroundMonitorSource);
        });
    });
    localMonitor_ = platform_.inputMonitors->addLocalMonitor(gestureAndClickMask, [weak](const InputEvent& event) {
        if (auto self = weak.lock())
            (*self)->handle(event, frontmostFallbackSource);
        // Local events are handled at once and passed on unchanged to the application.
        return std::optional<InputEvent>(event);
    });
    // The local key-down monitor is always installed; the global one waits for Accessibility in
    // startAccessibilityBackedMonitors().
    keyDownLocalMonitor_ = platform_.inputMonitors->addLocalMonitor(InputEventMask::keyDown,
        [record = keyDownRecorder(keyDownTimestamp_, &uptime_)](const InputEvent& event) {
            record(event);
            return std::optional<InputEvent>(event);
        });
    observeSystemRearmEvents();
}

void GestureMonitor::stop()
{
    // Resetting a token removes its monitor. Clearing the key-down time, the logged typing
    // contexts and the last pushed click peak means a restart neither inherits a suppression nor
    // skips pushing the first contact frame.
    globalMonitor_.reset();
    localMonitor_.reset();
    keyDownGlobalMonitor_.reset();
    keyDownLocalMonitor_.reset();
    lastSyntheticActionTime_ = Uptime::never;
    lastContinuousApplyTime_.reset();
    keyDownTimestamp_->reset();
    typingSuppressionLoggedContexts_.clear();
    lastPushedClickPeak_.reset();
    systemObservers_.clear();
    screenParametersObserver_.reset();
    clickInterceptor_->stop();
    touchMonitor_->stop();
}

void GestureMonitor::refreshPermissionBackedMonitors()
{
    rearmTrackpadBackend();
}

void GestureMonitor::handleContactFrame(const ThreeFingerClickContactHistory::Snapshot& snapshot, double now)
{
    // Frames with three or more fingers update the tap every time; fewer fingers only on a change.
    const int64_t peak = snapshot.peakFingerCount;
    // Example: peaks 1, 1, 2 push at the first 1 and at the 2; a run of peaks of 3 pushes on every
    // frame.
    if (peak < 3 && lastPushedClickPeak_ == peak)
        return;
    lastPushedClickPeak_ = peak;
    const bool gestureEnabled = playPauseGestureEnabled();
    const ThreeFingerActivation activation = threeFingerActivation();
    const bool typingAllowed = gestureAllowedDespiteTyping(clickInterceptionContext(), now, secondsSinceRealKeyDown(now));
    // The typing guard is tested here too, so the tap stops swallowing clicks while the keyboard
    // is in use.
    const bool enabled = ThreeFingerClickInterceptionPolicy::shouldIntercept(gestureEnabled, activation, typingAllowed);
    // Interception follows the gesture switch, not the master switch; the master switch only decides
    // whether the tap's thread may post the media key itself.
    const bool firesMedia = isEnabled() && isMedia(threeFingerAction());
    // The tap also gets lastSyntheticActionTime_, the time of this monitor's own last key action.
    clickInterceptor_->updateClickState(enabled, firesMedia, lastSyntheticActionTime_);
}

void GestureMonitor::handle(const InputEvent& event, const QString& source)
{
    switch (event.type) {
    case InputEventType::leftMouseDown:
        // While the click tap runs it handles three-finger clicks itself.
        if (!clickInterceptor_->isActive())
            handlePossibleThreeFingerClick();
        break;
    case InputEventType::rotate:
        // A system rotation arriving within systemRotationQuietTime of a raw touchpad rotation is
        // dropped. It is negated before use and carries no elapsed time, so continuousDelta()
        // measures from the last step.
        if (uptime_.now() - lastTouchRotationTime_ > systemRotationQuietTime) {
            if (debugLogging())
                Log::debug(gestureLog, QStringLiteral("Received system rotation event from %1").arg(source));
            apply(-static_cast<double>(event.rotation), source, uptime_.now(), std::nullopt);
        }
        break;
    case InputEventType::beginGesture:
        // A new system gesture restarts the overlay's accumulated rotation and starts the interval
        // timing from now.
        gestureRotation_ = 0;
        lastContinuousApplyTime_ = uptime_.now();
        break;
    case InputEventType::endGesture:
        // Unlike onAllContactsLifted, this leaves the brightness gesture's cached display and
        // level in place.
        lastSyntheticActionTime_ = Uptime::never;
        lastContinuousApplyTime_.reset();
        break;
    // These types are not in gestureAndClickMask; they are listed so the switch covers every type.
    case InputEventType::keyDown:
    case InputEventType::leftMouseDragged:
    case InputEventType::systemDefined:
    case InputEventType::rightMouseDown:
        break;
    }
}

void GestureMonitor::handlePossibleThreeFingerClick()
{
    // Only in click mode does a plain left mouse-down count as a possible three-finger click.
    if (threeFingerActivation() != ThreeFingerActivation::click)
        return;
    // Every fallback click tries again to start the tap, so it takes over once Accessibility is granted.
    if (!clickInterceptor_->isActive())
        startAccessibilityBackedMonitors();
    // The recent peak must be exactly 3: a click with two or four fingers does not trigger.
    if (touchMonitor_->recentPeakFingerCount() != 3)
        return;
    triggerThreeFinger(threeFingerClickSource);
}

void GestureMonitor::startAccessibilityBackedMonitors()
{
    // Without trust nothing starts; the method is called again on fallback clicks and rearms.
    if (!AccessibilityBackedMonitorPolicy::shouldStart(isAccessibilityTrusted_()))
        return;
    clickInterceptor_->start();
    // The global key-down monitor is added only once however often this runs, while the tap's
    // start() is called every time.
    if (!keyDownGlobalMonitor_)
        keyDownGlobalMonitor_ = platform_.inputMonitors->addGlobalMonitor(InputEventMask::keyDown, keyDownRecorder(keyDownTimestamp_, &uptime_));
}

void GestureMonitor::observeSystemRearmEvents()
{
    struct Rearm {
        WorkspaceEvent event;
        bool forgetsOwnAction;
    };
    // Wake, screen wake and session activation also forget the last synthetic action, ending the
    // typing guard's continuation window; a space change only rearms.
    static constexpr Rearm rearms[] = {
        { WorkspaceEvent::didWake, true },
        { WorkspaceEvent::screensDidWake, true },
        { WorkspaceEvent::sessionDidBecomeActive, true },
        { WorkspaceEvent::activeSpaceDidChange, false },
    };
    const std::weak_ptr<GestureMonitor*> weak = self_;
    Scheduler* scheduler = platform_.scheduler;
    for (const Rearm& rearm : rearms) {
        const bool forgets = rearm.forgetsOwnAction;
        systemObservers_.push_back(platform_.workspace->addObserver(rearm.event, [weak, scheduler, forgets] {
            // Deferred to the scheduler's next turn, like the global input events.
            scheduler->nextTurn([weak, forgets] {
                if (auto self = weak.lock()) {
                    if (forgets)
                        (*self)->lastSyntheticActionTime_ = Uptime::never;
                    (*self)->rearmTrackpadBackend();
                }
            });
        }));
    }
    // A change of screens drops the brightness gesture's cached display and level, so the next
    // step reads both again.
    screenParametersObserver_ = platform_.workspace->addObserver(WorkspaceEvent::screenParametersDidChange, [weak] {
        if (auto self = weak.lock())
            (*self)->endBrightnessGesture();
    });
}

void GestureMonitor::rearmTrackpadBackend()
{
    // Rearming also retries the Accessibility-backed monitors and tells the owner the backend may
    // have changed.
    touchMonitor_->rearm();
    startAccessibilityBackedMonitors();
    onBackendChanged();
}

void GestureMonitor::endBrightnessGesture()
{
    brightnessService_->endGesture();
    brightnessGestureLevel_.reset();
}

// MARK: rotation

void GestureMonitor::apply(double rotationDegrees, const QString& source, double now, std::optional<double> elapsedTime)
{
    // Also drops a step that is not a number.
    if (!(std::abs(rotationDegrees) >= minimumStepDegrees))
        return;
    if (!isEnabled())
        return;
    // Both the key-down age and the time since this monitor's own last action decide, through the
    // input guard.
    if (!gestureAllowedDespiteTyping(source, now, secondsSinceRealKeyDown(now)))
        return;
    onInputActivity(source);
    if (debugLogging())
        Log::debug(gestureLog, QStringLiteral("Applying rotation: %1 degrees").arg(decimal(rotationDegrees)));
    const ResolvedTarget resolved = resolvedTarget();
    switch (resolved.target) {
    case ControlTarget::volume:
        // Volume and brightness steps are scaled by continuousDelta(), which also records this
        // step's time for the next one.
        applyVolumeDelta(continuousDelta(rotationDegrees, now, elapsedTime), rotationDegrees, now, resolved.viaModifier);
        break;
    case ControlTarget::brightness:
        applyBrightnessDelta(continuousDelta(rotationDegrees, now, elapsedTime), rotationDegrees, resolved.viaModifier);
        break;
    case ControlTarget::actions:
        // Actions ignore timing; clearing it keeps a later continuous step from using a stale
        // interval.
        lastContinuousApplyTime_.reset();
        applyAction(rotationDegrees, resolved.viaModifier);
        break;
    }
}

double GestureMonitor::secondsSinceRealKeyDown(double now) const
{
    // Measured against the shared holder that both key-down monitors and the click tap use.
    return now - keyDownTimestamp_->timestamp();
}

bool GestureMonitor::gestureAllowedDespiteTyping(const QString& context, double now, double secondsSinceKeyDown)
{
    // Once a gesture is allowed, the logged contexts are cleared, so the next suppression in each
    // context is logged again.
    if (inputGuard_.allowsGesture(secondsSinceKeyDown, now - lastSyntheticActionTime_)) {
        if (!typingSuppressionLoggedContexts_.empty())
            typingSuppressionLoggedContexts_.clear();
        return true;
    }
    // insert() reports false for a context already logged, so each context logs once per run of
    // suppressions.
    if (typingSuppressionLoggedContexts_.insert(context).second) {
        const QString line = QStringLiteral("Suppressed %1 — keyboard used %2s ago").arg(context, decimal(secondsSinceKeyDown));
        // The interception context is asked on every contact frame: keep it out of the info log.
        if (context == clickInterceptionContext())
            Log::debug(gestureLog, line);
        else
            Log::info(gestureLog, line);
    }
    return false;
}

bool GestureMonitor::gestureAllowedDespiteTyping(const QString& context)
{
    const double now = uptime_.now();
    return gestureAllowedDespiteTyping(context, now, secondsSinceRealKeyDown(now));
}

GestureMonitor::ResolvedTarget GestureMonitor::resolvedTarget()
{
    // With the modifier feature off, the modifier state is not even read.
    if (!modifierEnabled())
        return { controlTarget(), false };
    const ModifierKey key = modifierKey();
    const bool held = isModifierHeld(key);
    if (debugLogging())
        Log::debug(gestureLog,
            QStringLiteral("Modifier %1 held=%2").arg(textFromUtf8(storedName(key)), held ? QStringLiteral("true") : QStringLiteral("false")));
    if (held)
        return { modifierTarget(), true };
    return { controlTarget(), false };
}

bool GestureMonitor::isModifierHeld(ModifierKey key) const
{
    return (platform_.inputMonitors->modifierFlags() & eventFlag(key)) != 0;
}

float GestureMonitor::continuousDelta(double degrees, double now, std::optional<double> elapsedTime)
{
    // The caller's elapsed time wins; else the time since the last continuous step; with neither,
    // the mapper gets none. Example: steps at 10.00 and 10.05 with no elapsed time give 0.05 s.
    std::optional<double> effective = elapsedTime;
    if (!effective && lastContinuousApplyTime_)
        effective = now - *lastContinuousApplyTime_;
    lastContinuousApplyTime_ = now;
    return mapper_.volumeDelta(degrees, effective, sensitivity());
}

void GestureMonitor::applyVolumeDelta(float change, double rotationDegrees, double now, bool viaModifier)
{
    // Within volumeCacheWindow of the previous step, that step's level and mute state are reused
    // instead of being read from the service.
    const bool fresh = (now - lastVolumeApplyTime_) < volumeCacheWindow;
    lastVolumeApplyTime_ = now;
    float old = 0;
    float level = 0;
    bool muted = false;
    try {
        if (fresh && cachedVolume_) {
            old = *cachedVolume_;
            muted = cachedMuted_;
        } else {
            old = volumeService_->currentVolume();
            try {
                muted = volumeService_->isMuted();
            } catch (const SystemVolumeServiceError&) {
                muted = false;
            }
        }
        // Within 0…1, and a level that another mixer put above 100 % is only ever turned down from.
        level = BoundedMove::towards(old, old + change, 0.0f, 1.0f);
        // Turning up unmutes; a step that ends at 0 leaves a muted device muted.
        if (level > 0 && muted) {
            // A failed unmute is ignored; the volume is still set and the step reports unmuted.
            try {
                volumeService_->setMuted(false);
            } catch (const SystemVolumeServiceError&) {
            }
            muted = false;
        }
        volumeService_->setVolume(level, old);
    } catch (const SystemVolumeServiceError& error) {
        // Any failure reading or writing the volume drops the cache, so the next step reads the
        // service again; no haptic, adjustment or overlay update follows.
        cachedVolume_.reset();
        Log::console(QStringLiteral("Tavirel volume update failed: ") + error.description());
        return;
    }
    // A detent is felt only when volumeDetents_ finds one between old and level.
    if (const auto detent = volumeDetents_.feedback(old, level))
        if (hapticFeedback_)
            hapticFeedback_->perform(detent->strength);
    cachedVolume_ = level;
    cachedMuted_ = muted;
    gestureRotation_ += rotationDegrees;
    // Reported in percentage points: a move from 0.40 to 0.43 gives about 3.
    onAdjustment(ControlTarget::volume, static_cast<double>(std::abs(level - old)) * 100.0, viaModifier);
    onVolumeChanged(OverlaySnapshot(ControlTarget::volume, level, muted, gestureRotation_));
}

void GestureMonitor::applyBrightnessDelta(float change, double rotationDegrees, bool viaModifier)
{
    // The service adds each step to the level of the display it cached at the gesture's first step, so
    // the old level comes from that same display: the level this gesture last wrote, or, at its first
    // step, the display under the pointer, which is the one the service is about to cache.
    const float old = brightnessGestureLevel_ ? *brightnessGestureLevel_ : brightnessService_->currentLevel();
    // The service returns the clamped level it wrote, which becomes the next step's old level.
    const float level = brightnessService_->apply(change);
    brightnessGestureLevel_ = level;
    if (const auto detent = brightnessDetents_.feedback(old, level))
        if (hapticFeedback_)
            hapticFeedback_->perform(detent->strength);
    gestureRotation_ += rotationDegrees;
    onAdjustment(ControlTarget::brightness, static_cast<double>(std::abs(level - old)) * 100.0, viaModifier);
    onVolumeChanged(OverlaySnapshot(ControlTarget::brightness, level, false, gestureRotation_));
}

void GestureMonitor::applyAction(double rotationDegrees, bool viaModifier)
{
    const double t = uptime_.now();
    // Discrete actions fire at most once per actionRepeatWindow, however many steps arrive within
    // it.
    if (t - lastActionApplyTime_ < actionRepeatWindow)
        return;
    // Before the action is known: a step that does nothing still opens a new window.
    lastActionApplyTime_ = t;
    // Positive degrees choose the right-hand action, anything else the left-hand one.
    const bool right = rotationDegrees > 0;
    ZeriAction action;
    QString shortcut;
    if (viaModifier) {
        action = right ? modifierRightAction() : modifierLeftAction();
        shortcut = right ? modifierRightCustomShortcut() : modifierLeftCustomShortcut();
    } else {
        action = right ? rightAction() : leftAction();
        shortcut = right ? rightCustomShortcut() : leftCustomShortcut();
    }
    // A name comes back only when the action ran; otherwise nothing is reported and the typing
    // continuation window stays closed.
    const std::optional<QString> name = actionService_->perform(action, shortcut);
    if (!name)
        return;
    // Opens the typing guard's continuation window, so following rotation steps are not taken for
    // typing.
    lastSyntheticActionTime_ = uptime_.now();
    onInputActivity(right ? QStringLiteral("Zeri right action") : QStringLiteral("Zeri left action"));
    onAction(*name);
}

// MARK: three-finger actions

void GestureMonitor::handleThreeFingerTap()
{
    // Taps count only in tap mode; in click mode they are ignored here.
    if (threeFingerActivation() == ThreeFingerActivation::tap)
        triggerThreeFinger(threeFingerTapSource);
}

void GestureMonitor::triggerThreeFinger(const QString& source)
{
    // Checked in order: the gesture switch, the master switch, then the typing guard, which logs
    // once per context when it suppresses.
    if (!playPauseGestureEnabled())
        return;
    if (!isEnabled())
        return;
    if (!gestureAllowedDespiteTyping(source))
        return;
    fireThreeFinger(source, false);
}

void GestureMonitor::handleInterceptedThreeFinger(bool mediaAlreadyFired)
{
    // No typing test: the tap tested the guard on its own thread before it swallowed the click.
    if (!playPauseGestureEnabled())
        return;
    if (!isEnabled())
        return;
    fireThreeFinger(threeFingerClickSource, mediaAlreadyFired);
}

void GestureMonitor::fireThreeFinger(const QString& source, bool mediaAlreadyFired)
{
    const ThreeFingerAction action = threeFingerAction();
    Log::info(gestureLog, QStringLiteral("%1 recognized — performing %2").arg(source, textFromUtf8(storedName(action))));
    onInputActivity(source);
    // onThreeFinger is reported only when the action actually ran.
    if (performThreeFingerAction(action, mediaAlreadyFired))
        onThreeFinger(action);
}

bool GestureMonitor::performThreeFingerAction(ThreeFingerAction action, bool mediaAlreadyFired)
{
    // Play/pause counts as done even when the tap's thread already sent it, so the owner still
    // hears of it.
    if (isMedia(action)) {
        if (!mediaAlreadyFired)
            mediaService_->playPause();
        return true;
    }
    const std::optional<ZeriAction> keyAction = zeriAction(action);
    // An action with no key mapping, or one mapped to none, does nothing and reports false.
    if (!keyAction || *keyAction == ZeriAction::none)
        return false;
    if (!actionService_->perform(*keyAction, threeFingerCustomShortcut()))
        return false;
    // Opens the typing guard's continuation window for the gestures that follow.
    lastSyntheticActionTime_ = uptime_.now();
    return true;
}

} // namespace tavirel
