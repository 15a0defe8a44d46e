#pragma once

#include "Core/ControlTarget.h"
#include "Core/GestureSettingDefaults.h"
#include "Core/KeyControlNeed.h"
#include "Core/HUDAppearanceMode.h"
#include "Core/ModifierKey.h"
#include "Core/OnboardingStep.h"
#include "Core/OverlayPosition.h"
#include "Core/OverlaySnapshot.h"
#include "Core/SensitivityLevel.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Core/ZeriAction.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Time/Scheduler.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Services/GestureMonitor.h"
#include "Stores/PersistedSetting.h"
#include "Stores/PublishedValue.h"
#include "Stores/TavirelModelKeys.h"
#include "Stores/ShortcutTextCodec.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace tavirel {

class BrightnessService;
class CelebrationPresenting;
class Clock;
class Defaults;
class FloatingOverlayControlling;
class HapticFeedbackPerforming;
class LoginItem;
class MediaPlayback;
class NotificationCenter;
class PrivacyAccess;
class SystemDisplayMonitor;
class SystemVolumeService;
class UsageStatsStore;

// The application's state: every user setting (persisted the moment it is assigned), the live levels,
// permissions and input state, and whether the first-run tour shows. It owns the gesture monitor and
// carries each gesture result on to the HUD, the usage statistics, the milestone celebration and the
// tour's notifications. Views bind to its properties; each assignment emits willChange() first, and the
// property's own change signal last, once the value is in place, written and its effect has run.
// Main thread only.
class TavirelModel final : public QObject {
    Q_OBJECT
    // Persisted settings.
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setIsEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(bool showOverlay READ showOverlay WRITE setShowOverlay NOTIFY showOverlayChanged)
    Q_PROPERTY(bool showSystemControlOverlays READ showSystemControlOverlays WRITE setShowSystemControlOverlays NOTIFY showSystemControlOverlaysChanged)
    Q_PROPERTY(tavirel::OverlayPosition overlayPosition READ overlayPosition WRITE setOverlayPosition NOTIFY overlayPositionChanged)
    Q_PROPERTY(tavirel::HUDAppearanceMode hudAppearance READ hudAppearance WRITE setHudAppearance NOTIFY hudAppearanceChanged)
    Q_PROPERTY(tavirel::SensitivityLevel sensitivity READ sensitivity WRITE setSensitivity NOTIFY sensitivityChanged)
    Q_PROPERTY(tavirel::ControlTarget controlTarget READ controlTarget WRITE setControlTarget NOTIFY controlTargetChanged)
    Q_PROPERTY(bool modifierEnabled READ modifierEnabled WRITE setModifierEnabled NOTIFY modifierEnabledChanged)
    Q_PROPERTY(tavirel::ModifierKey modifierKey READ modifierKey WRITE setModifierKey NOTIFY modifierKeyChanged)
    Q_PROPERTY(tavirel::ControlTarget modifierTarget READ modifierTarget WRITE setModifierTarget NOTIFY modifierTargetChanged)
    Q_PROPERTY(tavirel::ZeriAction leftAction READ leftAction WRITE setLeftAction NOTIFY leftActionChanged)
    Q_PROPERTY(tavirel::ZeriAction rightAction READ rightAction WRITE setRightAction NOTIFY rightActionChanged)
    Q_PROPERTY(QString leftCustomShortcut READ leftCustomShortcut WRITE setLeftCustomShortcut NOTIFY leftCustomShortcutChanged)
    Q_PROPERTY(QString rightCustomShortcut READ rightCustomShortcut WRITE setRightCustomShortcut NOTIFY rightCustomShortcutChanged)
    Q_PROPERTY(tavirel::ZeriAction modifierLeftAction READ modifierLeftAction WRITE setModifierLeftAction NOTIFY modifierLeftActionChanged)
    Q_PROPERTY(tavirel::ZeriAction modifierRightAction READ modifierRightAction WRITE setModifierRightAction NOTIFY modifierRightActionChanged)
    Q_PROPERTY(QString modifierLeftCustomShortcut READ modifierLeftCustomShortcut WRITE setModifierLeftCustomShortcut NOTIFY modifierLeftCustomShortcutChanged)
    Q_PROPERTY(QString modifierRightCustomShortcut READ modifierRightCustomShortcut WRITE setModifierRightCustomShortcut NOTIFY modifierRightCustomShortcutChanged)
    Q_PROPERTY(bool playPauseEnabled READ playPauseEnabled WRITE setPlayPauseEnabled NOTIFY playPauseEnabledChanged)
    Q_PROPERTY(tavirel::ThreeFingerActivation threeFingerActivation READ threeFingerActivation WRITE setThreeFingerActivation NOTIFY threeFingerActivationChanged)
    Q_PROPERTY(tavirel::ThreeFingerAction threeFingerAction READ threeFingerAction WRITE setThreeFingerAction NOTIFY threeFingerActionChanged)
    Q_PROPERTY(QString threeFingerCustomShortcut READ threeFingerCustomShortcut WRITE setThreeFingerCustomShortcut NOTIFY threeFingerCustomShortcutChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    // The tour.
    Q_PROPERTY(bool showOnboarding READ showOnboarding WRITE setShowOnboarding NOTIFY showOnboardingChanged)
    // Live state.
    Q_PROPERTY(int volumePercent READ volumePercent NOTIFY volumePercentChanged)
    Q_PROPERTY(int brightnessPercent READ brightnessPercent NOTIFY brightnessPercentChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool accessibilityTrusted READ accessibilityTrusted NOTIFY accessibilityTrustedChanged)
    Q_PROPERTY(bool inputMonitoringTrusted READ inputMonitoringTrusted NOTIFY inputMonitoringTrustedChanged)
    Q_PROPERTY(QString lastInputSource READ lastInputSource NOTIFY lastInputSourceChanged)
    Q_PROPERTY(QString gestureBackendDescription READ gestureBackendDescription NOTIFY gestureBackendDescriptionChanged)
    Q_PROPERTY(bool rawTrackpadReady READ rawTrackpadReady NOTIFY rawTrackpadReadyChanged)

public:
    // The keys the settings are stored under.
    using Keys = TavirelModelKeys;

    static constexpr double fastPermissionPollInterval = 1.0;
    static constexpr double slowPermissionPollInterval = 10.0;
    static constexpr double fastPermissionPollTolerance = 0.2;
    static constexpr double slowPermissionPollTolerance = 2.0;
    // How long after start() a celebration asked for by TAVIREL_CELEBRATE shows.
    static constexpr double celebrationPreviewDelay = 1.2;
    // After the sound server's folder changed, or a volume write failed: how often, and how far apart,
    // a missing output is looked for again.
    static constexpr int soundServerRetries = 5;
    static constexpr double soundServerRetryDelay = 1.0;
    // How long a three-finger play/pause waits for the media players' state before guessing.
    static constexpr double mediaStatusTimeout = 0.2;
    // The login item's own error follows this and a colon.
    static constexpr const char* launchAtLoginErrorText = "Launch at login could not be updated";

    // Everything the model works with, built by the composition root (or makeUILabModel). The model
    // keeps the shared objects; the pointed-to ones must outlive it, or be held by `keepAlive`.
    struct Dependencies {
        Defaults* defaults = nullptr;
        std::shared_ptr<SystemVolumeService> volumeService;
        std::shared_ptr<BrightnessService> brightnessService;
        // The HUD and the milestone celebration.
        std::shared_ptr<FloatingOverlayControlling> overlayController;
        std::shared_ptr<CelebrationPresenting> celebrationController;
        std::shared_ptr<UsageStatsStore> statsStore;
        // What the gesture monitor listens to and acts through; its input monitors also serve the
        // watcher of outside level changes.
        GestureMonitor::Platform gesturePlatform;
        // The model's own timers: the permission poll, the celebration preview and the watcher's poll,
        // whose clock is this scheduler's uptime.
        Scheduler* scheduler = nullptr;
        std::unique_ptr<HapticFeedbackPerforming> hapticFeedback;
        std::shared_ptr<PrivacyAccess> privacyAccess;
        std::shared_ptr<LoginItem> loginItem;
        // Asked after a three-finger play/pause; absent: the HUD alternates.
        std::shared_ptr<MediaPlayback> mediaPlayback;
        NotificationCenter* notificationCenter = nullptr;
        // Calls back when the sound server may have come or gone; unset: only the reads that happen
        // anyway (opening the popup) notice a server that came back.
        std::function<std::unique_ptr<QObject>(std::function<void()>)> watchSoundServer;
        // Whatever the pointers above point into, held for the model's whole life.
        std::shared_ptr<void> keepAlive;
    };

    explicit TavirelModel(Dependencies dependencies, QObject* parent = nullptr);
    ~TavirelModel() override;

    // The suite name of the UI lab's model: "com.kestrune.tavirel.ui-lab." and the process id.
    static QString uiLabSuiteName();
    // A model for the developer UI lab: in-memory settings seeded with fixed values, in-memory services
    // (never the user's volume, brightness, login item or settings), levels fixed at 49 % and 50 %.
    // Not started. Without an overlay or a celebration of the caller's, quiet in-memory ones are used.
    static std::unique_ptr<TavirelModel> makeUILabModel(Scheduler& scheduler, const Clock& clock,
        std::shared_ptr<FloatingOverlayControlling> overlayController = nullptr,
        std::shared_ptr<CelebrationPresenting> celebrationController = nullptr);

    // Starts the gesture input, the watcher when both HUD switches are on, and the permission poll;
    // previews a celebration when TAVIREL_CELEBRATE asks. Says on the console, once, what keeps the
    // gestures from working as it starts: no touchpad connected, Key Control missing where a chosen
    // gesture sends keys (the popup's cards say it too). Runs once; later calls do nothing.
    void start();
    // Those console lines.
    static constexpr const char* noTouchpadConsoleLine = "Tavirel: no touchpad is connected; the gestures start once one is.";
    static QString keyControlMissingConsoleLine(const KeyControlNeed& need);

    // Settings.
    bool isEnabled() const { return isEnabled_.value; }
    void setIsEnabled(bool value) { assign(isEnabled_, value); }
    bool showOverlay() const { return showOverlay_.value; }
    void setShowOverlay(bool value) { assign(showOverlay_, value); }
    bool showSystemControlOverlays() const { return showSystemControlOverlays_.value; }
    void setShowSystemControlOverlays(bool value) { assign(showSystemControlOverlays_, value); }
    OverlayPosition overlayPosition() const { return overlayPosition_.value; }
    void setOverlayPosition(OverlayPosition value) { assign(overlayPosition_, value); }
    HUDAppearanceMode hudAppearance() const { return hudAppearance_.value; }
    void setHudAppearance(HUDAppearanceMode value) { assign(hudAppearance_, value); }
    SensitivityLevel sensitivity() const { return sensitivity_.value; }
    void setSensitivity(SensitivityLevel value) { assign(sensitivity_, value); }
    ControlTarget controlTarget() const { return controlTarget_.value; }
    void setControlTarget(ControlTarget value) { assign(controlTarget_, value); }
    bool modifierEnabled() const { return modifierEnabled_.value; }
    void setModifierEnabled(bool value) { assign(modifierEnabled_, value); }
    ModifierKey modifierKey() const { return modifierKey_.value; }
    void setModifierKey(ModifierKey value) { assign(modifierKey_, value); }
    ControlTarget modifierTarget() const { return modifierTarget_.value; }
    void setModifierTarget(ControlTarget value) { assign(modifierTarget_, value); }
    ZeriAction leftAction() const { return leftAction_.value; }
    void setLeftAction(ZeriAction value) { assign(leftAction_, value); }
    ZeriAction rightAction() const { return rightAction_.value; }
    void setRightAction(ZeriAction value) { assign(rightAction_, value); }
    QString leftCustomShortcut() const { return leftCustomShortcut_.value; }
    void setLeftCustomShortcut(const QString& value) { assign(leftCustomShortcut_, value); }
    QString rightCustomShortcut() const { return rightCustomShortcut_.value; }
    void setRightCustomShortcut(const QString& value) { assign(rightCustomShortcut_, value); }
    ZeriAction modifierLeftAction() const { return modifierLeftAction_.value; }
    void setModifierLeftAction(ZeriAction value) { assign(modifierLeftAction_, value); }
    ZeriAction modifierRightAction() const { return modifierRightAction_.value; }
    void setModifierRightAction(ZeriAction value) { assign(modifierRightAction_, value); }
    QString modifierLeftCustomShortcut() const { return modifierLeftCustomShortcut_.value; }
    void setModifierLeftCustomShortcut(const QString& value) { assign(modifierLeftCustomShortcut_, value); }
    QString modifierRightCustomShortcut() const { return modifierRightCustomShortcut_.value; }
    void setModifierRightCustomShortcut(const QString& value) { assign(modifierRightCustomShortcut_, value); }
    bool playPauseEnabled() const { return playPauseEnabled_.value; }
    void setPlayPauseEnabled(bool value) { assign(playPauseEnabled_, value); }
    ThreeFingerActivation threeFingerActivation() const { return threeFingerActivation_.value; }
    void setThreeFingerActivation(ThreeFingerActivation value) { assign(threeFingerActivation_, value); }
    ThreeFingerAction threeFingerAction() const { return threeFingerAction_.value; }
    void setThreeFingerAction(ThreeFingerAction value) { assign(threeFingerAction_, value); }
    QString threeFingerCustomShortcut() const { return threeFingerCustomShortcut_.value; }
    void setThreeFingerCustomShortcut(const QString& value) { assign(threeFingerCustomShortcut_, value); }
    // What the login item is: read from it at construction wherever it can be told (the stored value
    // only where it cannot), and after a failed change what holds: the item as it is, or where that
    // cannot be told, the value the change started from.
    bool launchAtLogin() const { return launchAtLogin_.value; }
    void setLaunchAtLogin(bool value)
    {
        launchAtLoginBefore_ = launchAtLogin_.value;
        assign(launchAtLogin_, value);
    }

    // Live state.
    int volumePercent() const { return volumePercent_.value; }
    int brightnessPercent() const { return brightnessPercent_.value; }
    bool isMuted() const { return isMuted_.value; }
    // The output volume could be read when last asked: false while no sound server (or no output
    // device) answers, and the level shown then means nothing.
    bool soundOutputAvailable() const { return soundOutputAvailable_.value; }
    // The text the settings show after a failed login-item change; nothing otherwise.
    const std::optional<QString>& launchAtLoginError() const { return launchAtLoginError_.value; }
    // Set once, at the first write of settings or statistics that cannot reach the disk (or at start,
    // when the settings folder cannot be written): the file and why, in plain words. Cleared by
    // dismissStorageProblem(), after which it does not come back until writes have worked again, and
    // by the next write that reaches the disk.
    const std::optional<QString>& storageProblem() const { return storageProblem_.value; }
    void dismissStorageProblem();
    static QString storageProblemText(const Defaults::WriteProblem& problem);
    // What the card says instead where a start that saves nothing named a place that is fine by now:
    // the run keeps to its start, and the next start saves.
    static QString storageMendedText(const Defaults::WriteProblem& problem);
    // Looks again at the place a start that saves nothing named (before the popup opens).
    void refreshStorageProblem();
    // Set at construction when the settings file was not read but kept aside, so that the settings
    // started at their defaults: which file, where it went and why; or, the file read, when the stored
    // statistics could not be read and were kept aside in it, so that they started empty. Cleared by
    // dismissSettingsKeptAside(). Its title says which of the two it is.
    const std::optional<QString>& settingsKeptAside() const { return settingsKeptAside_.value; }
    QString settingsKeptAsideTitleText() const;
    void dismissSettingsKeptAside();
    static QString settingsKeptAsideText(const Defaults::KeptAside& kept);
    // `file`: the settings file the damaged statistics are kept in (empty for settings in memory).
    // Why they could not be read is technical and goes to the log alone. The card goes when the
    // statistics are deleted, since that copy goes with them.
    static QString statisticsKeptAsideText(const QString& file);
    // The statistics could not be read nor kept aside (`notKept` says why: what fills the file, or the
    // system's reason): they stay under their own key, and nothing of this run is saved over them.
    static QString statisticsLeftInPlaceText(const QString& file, const QString& notKept);
    static constexpr const char* settingsKeptAsideTitle = "Settings Reset";
    static constexpr const char* statisticsKeptAsideTitle = "Statistics Reset";
    bool accessibilityTrusted() const { return accessibilityTrusted_.value; }
    bool inputMonitoringTrusted() const { return inputMonitoringTrusted_.value; }
    QString lastInputSource() const { return lastInputSource_.value; }
    QString gestureBackendDescription() const { return gestureBackendDescription_.value; }
    bool rawTrackpadReady() const { return rawTrackpadReady_.value; }
    // Whether a touchpad is there to be read, and what stands in the way when it cannot be.
    TouchpadAccess touchpadAccess() const { return touchpadAccess_.value; }

    // Derived, read afresh from the properties above.
    bool backgroundControlReady() const { return rawTrackpadReady() || inputMonitoringTrusted(); }
    bool inputMonitoringReadyForDisplay() const { return inputMonitoringTrusted() || rawTrackpadReady(); }
    // What of the chosen gestures sends keys through Key Control; Key Control is needed for any of it.
    KeyControlNeed keyControlNeed() const;
    bool needsAccessibilityPermission() const { return keyControlNeed().any(); }
    bool permissionsSatisfied() const { return backgroundControlReady() && (!needsAccessibilityPermission() || accessibilityTrusted()); }
    QString gestureInputDescription() const { return gestureBackendDescription(); }
    // A permission the user could grant now is missing. With no touchpad connected there is nothing
    // to grant for it: a touchpad arriving is heard of through udev, not by asking every second.
    bool hasPermissionToGrant() const;
    QString installedAppPath() const;

    // Re-read the platform into the live state.
    void refreshVolume();
    void refreshBrightness();
    void refreshPermissions();

    // While one lives, the live levels (volume, mute, brightness) follow changes made elsewhere at the
    // pace of the watcher of outside changes, which runs for it whatever the HUD switches say; the HUD
    // still shows those changes only with its switch. Taking one reads the levels again at once. The
    // popup's level card holds one while it shows, so that what it shows, and where a step starts,
    // is the level that holds.
    class LevelHold final {
    public:
        explicit LevelHold(TavirelModel& model);
        ~LevelHold();
        LevelHold(const LevelHold&) = delete;
        LevelHold& operator=(const LevelHold&) = delete;

    private:
        QPointer<TavirelModel> model_;
    };
    bool levelsHeld() const { return levelHolds_ > 0; }

    // The level card's commands.
    void toggleMute();
    void setVolumePercent(int percent);
    void setBrightnessPercent(int percent);
    // A key's step of the brightness from the level shown to `percent`: a backlight of few levels
    // moves at least one of its own levels that way, where setBrightnessPercent's nearest level may be
    // the one it holds.
    void stepBrightnessPercent(int percent);
    // Permission commands.
    void requestAccessibilityPermission();
    void requestInputMonitoringPermission();
    void requestRecommendedPermissions();
    void openPrivacySettings();

    // The tour.
    bool showOnboarding() const { return showOnboarding_.value; }
    void setShowOnboarding(bool value) { assign(showOnboarding_, value); }
    // The step the tour last reached; `welcome` when none (or nothing usable) is stored.
    OnboardingStep onboardingStep() const;
    void persistOnboardingStep(OnboardingStep step);
    // At launch: shows the tour unless it was completed (TAVIREL_FORCE_ONBOARDING=1 shows it anyway).
    void presentOnboardingIfNeeded();
    void replayOnboarding();
    void completeOnboarding();

    UsageStatsStore& statsStore() const { return *statsStore_; }

    // For tests and diagnostics.
    const std::shared_ptr<GestureMonitor>& gestureMonitor() const { return gestureMonitor_; }
    SystemDisplayMonitor* systemDisplayMonitor() const { return systemDisplayMonitor_.get(); }
    bool didStart() const { return didStart_; }
    bool hasPermissionRefreshTimer() const { return static_cast<bool>(permissionRefreshTimer_); }
    bool permissionTimerIsFast() const { return permissionTimerIsFast_; }

signals:
    // Before every assignment of any published property, while the old value is still readable.
    void willChange();

    void isEnabledChanged(bool value);
    void showOverlayChanged(bool value);
    void showSystemControlOverlaysChanged(bool value);
    void overlayPositionChanged(tavirel::OverlayPosition value);
    void hudAppearanceChanged(tavirel::HUDAppearanceMode value);
    void sensitivityChanged(tavirel::SensitivityLevel value);
    void controlTargetChanged(tavirel::ControlTarget value);
    void modifierEnabledChanged(bool value);
    void modifierKeyChanged(tavirel::ModifierKey value);
    void modifierTargetChanged(tavirel::ControlTarget value);
    void leftActionChanged(tavirel::ZeriAction value);
    void rightActionChanged(tavirel::ZeriAction value);
    void leftCustomShortcutChanged(const QString& value);
    void rightCustomShortcutChanged(const QString& value);
    void modifierLeftActionChanged(tavirel::ZeriAction value);
    void modifierRightActionChanged(tavirel::ZeriAction value);
    void modifierLeftCustomShortcutChanged(const QString& value);
    void modifierRightCustomShortcutChanged(const QString& value);
    void playPauseEnabledChanged(bool value);
    void threeFingerActivationChanged(tavirel::ThreeFingerActivation value);
    void threeFingerActionChanged(tavirel::ThreeFingerAction value);
    void threeFingerCustomShortcutChanged(const QString& value);
    void launchAtLoginChanged(bool value);

    void showOnboardingChanged(bool value);

    void volumePercentChanged(int value);
    void brightnessPercentChanged(int value);
    void isMutedChanged(bool value);
    void soundOutputAvailableChanged(bool value);
    void launchAtLoginErrorChanged(const std::optional<QString>& value);
    void storageProblemChanged(const std::optional<QString>& value);
    void settingsKeptAsideChanged(const std::optional<QString>& value);
    void accessibilityTrustedChanged(bool value);
    void inputMonitoringTrustedChanged(bool value);
    void lastInputSourceChanged(const QString& value);
    void gestureBackendDescriptionChanged(const QString& value);
    void rawTrackpadReadyChanged(bool value);
    void touchpadAccessChanged(tavirel::TouchpadAccess value);

private:
    template <typename T>
    using Setting = PersistedSetting<TavirelModel, T>;
    using ShortcutSetting = PersistedSetting<TavirelModel, QString, ShortcutTextCodec>;
    template <typename T>
    using Published = PublishedValue<TavirelModel, T>;

    // The one road of every assignment: notice, value, write (settings only), effect, change signal.
    template <typename Property, typename Value>
    void assign(Property& property, Value&& value);

    // Change effects.
    void updateSystemDisplayMonitoring();
    void pushOverlayPosition();
    void pushHudAppearance();
    void updateLaunchAtLogin();
    void hideOverlayWhenOnboardingShows();

    // Construction steps.
    void readSettings();
    void readLaunchAtLoginFromLoginItem();
    void watchStorage();
    void reportStorageProblem(const Defaults::WriteProblem& problem);
    void storageWorksAgain();
    void makeSystemDisplayMonitor();
    void configureGestureMonitor();
    void configureCelebrations();

    // The gesture monitor's reports.
    void handleThreeFinger(ThreeFingerAction action);
    void handleAction(const QString& name);
    void handleAdjustment(ControlTarget target, double deltaPercent, bool viaModifier);
    void handleVolumeChanged(const OverlaySnapshot& snapshot);
    void handleInputActivity(const QString& source);
    void handleSystemDisplayChange(const OverlaySnapshot& snapshot);
    // The HUD shows changes made outside the program: after start, with both HUD switches on.
    bool showsOutsideChanges() const;
    // What the held level card shows of the brightness, taken in at each poll (the watcher itself
    // reports only changes that came with a brightness key, and reads the built-in panel).
    void followHeldBrightness();

    // The HUD and the tour's notifications.
    void showOverlayIfNeeded(const OverlaySnapshot& snapshot);
    void showOverlayIfNeeded(ControlTarget target, double rotationDegrees);
    void showThreeFingerOverlay(ThreeFingerAction action);
    void showActionOverlay(const QString& caption);
    bool mediaPlayingAfterPress();
    void postDialTick(int delta);
    void postOnboardingAdjustment(ControlTarget target, int delta, bool viaModifier);

    // Live state.
    void refreshGestureBackend();
    void startPermissionRefreshTimer();
    void sayWhatIsMissingAtStart();
    void observeTouchpads();
    void soundServerChanged();
    void lookForSoundOutput(int retries);
    void lookForSoundOutputLater(int retries);
    void soundOutputMissing();
    void volumeWriteFailed(const QString& consoleLine);
    void armPermissionRefreshTimer(bool fast);
    void previewCelebrationIfRequested();
    bool shouldShowOnboardingAtLaunch() const;
    bool hasCompletedOnboarding() const;
    void setHasCompletedOnboarding(bool completed);
    void presentOnboarding();

    // Held first, so that it goes last.
    std::shared_ptr<void> keepAlive_;

    Setting<bool> isEnabled_ { Keys::isEnabled, GestureSettingDefaults::isEnabled, &TavirelModel::isEnabledChanged };
    Setting<bool> showOverlay_ { Keys::showOverlay, true, &TavirelModel::showOverlayChanged, &TavirelModel::updateSystemDisplayMonitoring };
    Setting<bool> showSystemControlOverlays_ { Keys::showSystemControlOverlays, false, &TavirelModel::showSystemControlOverlaysChanged,
        &TavirelModel::updateSystemDisplayMonitoring };
    Setting<OverlayPosition> overlayPosition_ { Keys::overlayPosition, OverlayPosition::bottom, &TavirelModel::overlayPositionChanged,
        &TavirelModel::pushOverlayPosition };
    Setting<HUDAppearanceMode> hudAppearance_ { Keys::hudAppearance, HUDAppearanceMode::clearLiquidGlass,
        &TavirelModel::hudAppearanceChanged, &TavirelModel::pushHudAppearance };
    Setting<SensitivityLevel> sensitivity_ { Keys::sensitivity, GestureSettingDefaults::sensitivity, &TavirelModel::sensitivityChanged };
    Setting<ControlTarget> controlTarget_ { Keys::controlTarget, GestureSettingDefaults::controlTarget, &TavirelModel::controlTargetChanged };
    Setting<bool> modifierEnabled_ { Keys::modifierEnabled, GestureSettingDefaults::modifierEnabled, &TavirelModel::modifierEnabledChanged };
    Setting<ModifierKey> modifierKey_ { Keys::modifierKey, GestureSettingDefaults::modifierKey, &TavirelModel::modifierKeyChanged };
    Setting<ControlTarget> modifierTarget_ { Keys::modifierTarget, GestureSettingDefaults::modifierTarget, &TavirelModel::modifierTargetChanged };
    Setting<ZeriAction> leftAction_ { Keys::leftAction, GestureSettingDefaults::leftAction, &TavirelModel::leftActionChanged };
    Setting<ZeriAction> rightAction_ { Keys::rightAction, GestureSettingDefaults::rightAction, &TavirelModel::rightActionChanged };
    ShortcutSetting leftCustomShortcut_ { Keys::leftCustomShortcut, QString::fromLatin1(GestureSettingDefaults::leftCustomShortcut), &TavirelModel::leftCustomShortcutChanged };
    ShortcutSetting rightCustomShortcut_ { Keys::rightCustomShortcut, QString::fromLatin1(GestureSettingDefaults::rightCustomShortcut), &TavirelModel::rightCustomShortcutChanged };
    Setting<ZeriAction> modifierLeftAction_ { Keys::modifierLeftAction, GestureSettingDefaults::modifierLeftAction, &TavirelModel::modifierLeftActionChanged };
    Setting<ZeriAction> modifierRightAction_ { Keys::modifierRightAction, GestureSettingDefaults::modifierRightAction, &TavirelModel::modifierRightActionChanged };
    ShortcutSetting modifierLeftCustomShortcut_ { Keys::modifierLeftCustomShortcut, QString::fromLatin1(GestureSettingDefaults::modifierLeftCustomShortcut),
        &TavirelModel::modifierLeftCustomShortcutChanged };
    ShortcutSetting modifierRightCustomShortcut_ { Keys::modifierRightCustomShortcut, QString::fromLatin1(GestureSettingDefaults::modifierRightCustomShortcut),
        &TavirelModel::modifierRightCustomShortcutChanged };
    Setting<bool> playPauseEnabled_ { Keys::playPauseEnabled, GestureSettingDefaults::playPauseEnabled, &TavirelModel::playPauseEnabledChanged };
    Setting<ThreeFingerActivation> threeFingerActivation_ { Keys::threeFingerActivation, GestureSettingDefaults::threeFingerActivation,
        &TavirelModel::threeFingerActivationChanged };
    Setting<ThreeFingerAction> threeFingerAction_ { Keys::threeFingerAction, GestureSettingDefaults::threeFingerAction,
        &TavirelModel::threeFingerActionChanged };
    ShortcutSetting threeFingerCustomShortcut_ { Keys::threeFingerCustomShortcut, QString::fromLatin1(GestureSettingDefaults::threeFingerCustomShortcut),
        &TavirelModel::threeFingerCustomShortcutChanged };
    Setting<bool> launchAtLogin_ { Keys::launchAtLogin, false, &TavirelModel::launchAtLoginChanged, &TavirelModel::updateLaunchAtLogin };

    Published<bool> showOnboarding_ { false, &TavirelModel::showOnboardingChanged, &TavirelModel::hideOverlayWhenOnboardingShows };

    Published<int> volumePercent_ { 0, &TavirelModel::volumePercentChanged };
    Published<int> brightnessPercent_ { 0, &TavirelModel::brightnessPercentChanged };
    Published<bool> isMuted_ { false, &TavirelModel::isMutedChanged };
    Published<bool> soundOutputAvailable_ { true, &TavirelModel::soundOutputAvailableChanged };
    Published<std::optional<QString>> launchAtLoginError_ { std::nullopt, &TavirelModel::launchAtLoginErrorChanged };
    Published<std::optional<QString>> storageProblem_ { std::nullopt, &TavirelModel::storageProblemChanged };
    bool storageProblemShown_ = false;
    // What the start told while its card still tells it.
    std::optional<Defaults::WriteProblem> startStorageProblem_;
    Published<std::optional<QString>> settingsKeptAside_ { std::nullopt, &TavirelModel::settingsKeptAsideChanged };
    bool statisticsKeptAside_ = false; // what settingsKeptAside_ tells of: the statistics alone
    Published<bool> accessibilityTrusted_ { false, &TavirelModel::accessibilityTrustedChanged };
    Published<bool> inputMonitoringTrusted_ { false, &TavirelModel::inputMonitoringTrustedChanged };
    Published<QString> lastInputSource_ { QStringLiteral("No gesture yet"), &TavirelModel::lastInputSourceChanged };
    Published<QString> gestureBackendDescription_ { QStringLiteral("Starting"), &TavirelModel::gestureBackendDescriptionChanged };
    Published<bool> rawTrackpadReady_ { false, &TavirelModel::rawTrackpadReadyChanged };
    Published<TouchpadAccess> touchpadAccess_ { TouchpadAccess::unreadable, &TavirelModel::touchpadAccessChanged };

    Defaults& defaults_;
    std::shared_ptr<SystemVolumeService> volumeService_;
    std::shared_ptr<BrightnessService> brightnessService_;
    std::shared_ptr<FloatingOverlayControlling> overlayController_;
    std::shared_ptr<CelebrationPresenting> celebrationController_;
    std::shared_ptr<UsageStatsStore> statsStore_;
    std::shared_ptr<PrivacyAccess> privacyAccess_;
    std::shared_ptr<LoginItem> loginItem_;
    bool launchAtLoginBefore_ = false; // the switch's value before the change being applied
    std::shared_ptr<MediaPlayback> mediaPlayback_;
    NotificationCenter& notificationCenter_;
    Scheduler& scheduler_;
    InputMonitors& inputMonitors_;
    MultitouchDevices& touchpads_;
    std::unique_ptr<MultitouchDevices::Observation> touchpadObservation_;
    std::unique_ptr<QObject> soundServerWatch_;
    ScheduledToken soundServerRetry_;
    // Shared so that its stored callbacks can be shown to outlive the model harmlessly.
    std::shared_ptr<GestureMonitor> gestureMonitor_;
    std::unique_ptr<SystemDisplayMonitor> systemDisplayMonitor_;
    int levelHolds_ = 0;
    bool didStart_ = false;
    ScheduledToken permissionRefreshTimer_;
    bool permissionTimerIsFast_ = false;
    bool isMediaPlaying_ = false;
    ScheduledToken celebrationPreview_;
};

template <typename Property, typename Value>
void TavirelModel::assign(Property& property, Value&& value)
{
    emit willChange();
    property.value = std::forward<Value>(value);
    if constexpr (requires { property.write(defaults_); }) {
        property.write(defaults_);
    }
    if (property.effect)
        (this->*property.effect)();
    emit(this->*property.changed)(property.value);
}

} // namespace tavirel
