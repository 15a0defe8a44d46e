#include "Stores/TavirelModel.h"

#include "Core/FloatingOverlayPolicy.h"
#include "Core/ThreeFingerUsageStatsPolicy.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Platform/Log/Log.h"
#include "Platform/Media/MediaPlayback.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Session/LoginItem.h"
#include "Platform/Session/LoginItemError.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Settings/Defaults.h"
#include "Services/BrightnessService.h"
#include "Services/CelebrationPresenting.h"
#include "Services/FloatingOverlayControlling.h"
#include "Services/HapticFeedbackService.h"
#include "Services/LaunchAtLoginService.h"
#include "Services/OnboardingNotifications.h"
#include "Services/PermissionService.h"
#include "Services/SystemDisplayMonitor.h"
#include "Services/SystemVolumeService.h"
#include "Services/UsageStatsStore.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace tavirel {

namespace {

// The whole text as a decimal integer with an optional sign, nothing else (no spaces, no other base).
std::optional<int64_t> strictInteger(const QString& value)
{
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok, 10);
    if (!ok || value.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'))))
            return std::nullopt;
    }
    return int64_t(n);
}

// The output's mute state; a failed read counts as not muted.
bool mutedOrNot(SystemVolumeService& volume)
{
    try {
        return volume.isMuted();
    } catch (const SystemVolumeServiceError&) {
        return false;
    }
}

} // namespace

TavirelModel::TavirelModel(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , keepAlive_(std::move(dependencies.keepAlive))
    , defaults_(*dependencies.defaults)
    , volumeService_(std::move(dependencies.volumeService))
    , brightnessService_(std::move(dependencies.brightnessService))
    , overlayController_(std::move(dependencies.overlayController))
    , celebrationController_(std::move(dependencies.celebrationController))
    , statsStore_(std::move(dependencies.statsStore))
    , privacyAccess_(std::move(dependencies.privacyAccess))
    , loginItem_(std::move(dependencies.loginItem))
    , mediaPlayback_(std::move(dependencies.mediaPlayback))
    , notificationCenter_(*dependencies.notificationCenter)
    , scheduler_(*dependencies.scheduler)
    , inputMonitors_(*dependencies.gesturePlatform.inputMonitors)
    , touchpads_(*dependencies.gesturePlatform.multitouchDevices)
{
    // The monitor asks the permission layer itself, not the model: it may outlive the model.
    const std::shared_ptr<PrivacyAccess> access = privacyAccess_;
    gestureMonitor_ = std::make_shared<GestureMonitor>(volumeService_, brightnessService_, std::move(dependencies.hapticFeedback),
        [access] { return PermissionService::isAccessibilityTrusted(*access); }, dependencies.gesturePlatform);

    readSettings();
    readLaunchAtLoginFromLoginItem();
    watchStorage();

    overlayController_->setPosition(overlayPosition());
    overlayController_->setAppearance(hudAppearance());
    celebrationController_->setPosition(overlayPosition());

    makeSystemDisplayMonitor();
    configureGestureMonitor();
    configureCelebrations();

    refreshVolume();
    refreshBrightness();
    refreshPermissions();

    const QPointer<TavirelModel> weak(this);
    // The default output changed, or the connection to the sound server ended: the level shown may be
    // gone, so it is read again at once (a read that fails shows "No sound output").
    volumeService_->setDefaultDeviceChangeHandler([weak] {
        if (weak)
            weak->refreshVolume();
    });
    if (dependencies.watchSoundServer) {
        soundServerWatch_ = dependencies.watchSoundServer([weak] {
            if (weak)
                weak->soundServerChanged();
        });
    }
}

TavirelModel::~TavirelModel()
{
    defaults_.setWriteFailureHandler(nullptr);
    defaults_.setWriteSuccessHandler(nullptr);
    volumeService_->setDefaultDeviceChangeHandler(nullptr);
}

// MARK: Settings

void TavirelModel::readSettings()
{
    // The order of the reads has no effect; it follows the members, the HUD's first.
    isEnabled_.read(defaults_);
    showOverlay_.read(defaults_);
    showSystemControlOverlays_.read(defaults_);
    overlayPosition_.read(defaults_);
    hudAppearance_.read(defaults_);
    launchAtLogin_.read(defaults_);
    sensitivity_.read(defaults_);
    controlTarget_.read(defaults_);
    modifierEnabled_.read(defaults_);
    modifierKey_.read(defaults_);
    modifierTarget_.read(defaults_);
    leftAction_.read(defaults_);
    rightAction_.read(defaults_);
    leftCustomShortcut_.read(defaults_);
    rightCustomShortcut_.read(defaults_);
    modifierLeftAction_.read(defaults_);
    modifierRightAction_.read(defaults_);
    modifierLeftCustomShortcut_.read(defaults_);
    modifierRightCustomShortcut_.read(defaults_);
    playPauseEnabled_.read(defaults_);
    threeFingerActivation_.read(defaults_);
    threeFingerAction_.read(defaults_);
    threeFingerCustomShortcut_.read(defaults_);
}

// The login item, not the settings file, says whether Tavirel starts at login: the entry may have
// been written by a run that saved nothing, or removed by the desktop's session settings. Where it can
// be told, the switch shows it and the stored value follows; only where it cannot is the stored value
// the best there is.
// Where it cannot be told (its folder is not used), the switch shows the stored value and says so under
// it, with the place and what mends it, in the words a turn there would meet.
void TavirelModel::readLaunchAtLoginFromLoginItem()
{
    const auto registered = loginItem_->isRegistered();
    if (registered && *registered != launchAtLogin()) {
        launchAtLogin_.value = *registered;
        launchAtLogin_.write(defaults_);
    }
    if (registered)
        return;
    if (const auto unreadable = loginItem_->unreadable(launchAtLogin())) {
        launchAtLoginError_.value = QString::fromLatin1(launchAtLoginUnknownText) + QStringLiteral(": ") + unreadable->description();
        Log::console(QStringLiteral("Tavirel cannot tell whether it starts at login: ") + unreadable->description());
    }
}

// Settings and statistics share the one store: a write that fails is said once, where the person
// looks (the popup), not only in the log.
void TavirelModel::watchStorage()
{
    const QPointer<TavirelModel> weak(this);
    defaults_.setWriteFailureHandler([weak](const Defaults::WriteProblem& problem) {
        if (weak)
            weak->reportStorageProblem(problem, false);
    });
    defaults_.setWriteSuccessHandler([weak] {
        if (weak)
            weak->storageWorksAgain();
    });
    if (const auto problem = defaults_.writeProblem()) {
        startStorageProblem_ = problem;
        reportStorageProblem(*problem, true);
    }
    // Read before anything was written: a start on defaults for this reason is said, not only logged.
    if (const auto kept = defaults_.keptAside()) {
        settingsKeptAside_.value = settingsKeptAsideText(*kept);
    } else if (const auto& stats = statsStore_->keptAside()) {
        // The file was read, but the statistics in it were not: they start empty, which the person
        // would otherwise take for a loss. The parser's words are in the log.
        settingsKeptAside_.value = statisticsKeptAsideText(stats->file);
        statisticsKeptAside_ = true;
        // Deleting the statistics deletes that copy too: the card would no longer be true.
        connect(statsStore_.get(), &UsageStatsStore::keptAsideRemoved, this, [this] {
            if (statisticsKeptAside_)
                dismissSettingsKeptAside();
        });
    } else if (const auto& damaged = statsStore_->damageLeftInPlace()) {
        // Not even a copy could be kept: the damaged statistics stay where they were, and what is counted
        // in this run is not saved over them. Said at once, not only on the settings page.
        settingsKeptAside_.value = statisticsLeftInPlaceText(damaged->file, damaged->notKept);
        statisticsKeptAside_ = true;
        connect(statsStore_.get(), &UsageStatsStore::damageLeftInPlaceRemoved, this, [this] {
            if (statisticsKeptAside_)
                dismissSettingsKeptAside();
        });
    }
}

QString TavirelModel::statisticsLeftInPlaceText(const QString& file, const QString& notKept)
{
    const QString where = file.isEmpty() ? QStringLiteral("in the settings") : QStringLiteral("in the settings file %1").arg(file);
    return QStringLiteral("Tavirel could not read its stored statistics, so they started empty, and could not keep a copy "
                          "of them aside: %1. They stay %2 as they are, and the statistics counted from now on are not "
                          "saved until Delete All Statistics\u2026 in the settings removes them.")
        .arg(notKept, where);
}

QString TavirelModel::statisticsKeptAsideText(const QString& file)
{
    const QString opening = QStringLiteral("Tavirel could not read its stored statistics, so they started empty.");
    if (file.isEmpty())
        return opening + QStringLiteral(" The damaged copy is kept in the settings.");
    return opening + QStringLiteral(" The damaged copy is kept in the settings file %1.").arg(file);
}

QString TavirelModel::settingsKeptAsideTitleText() const
{
    return QString::fromLatin1(statisticsKeptAside_ ? statisticsKeptAsideTitle : settingsKeptAsideTitle);
}

QString TavirelModel::settingsKeptAsideText(const Defaults::KeptAside& kept)
{
    const QString opening = QStringLiteral("Tavirel could not use its settings file %1 (%2), so it started with the "
                                           "default settings and statistics.")
                                .arg(kept.file, kept.reason);
    // Named as what it is: a folder or a pipe moved aside is no file.
    const QString what = kept.what.isEmpty() ? QStringLiteral("file") : kept.what;
    if (kept.keptAs.isEmpty())
        return opening
            + QStringLiteral(" The %1 could not be moved aside (%2), so it is left as it is, and nothing is saved until "
                             "Tavirel quits.")
                  .arg(what, kept.notMoved);
    return opening + QStringLiteral(" The %1 was kept as %2.").arg(what, kept.keptAs);
}

void TavirelModel::dismissSettingsKeptAside()
{
    if (settingsKeptAside())
        assign(settingsKeptAside_, std::optional<QString>());
}

// A write reached the disk (space was freed, the folder made writable): what the card said no longer
// holds, and a later failure is news again.
void TavirelModel::storageWorksAgain()
{
    storageProblemShown_ = false;
    startStorageProblem_.reset();
    if (storageProblem())
        assign(storageProblem_, std::optional<QString>());
    // A Delete All Statistics whose own write failed is on the disk with this one: the statistics
    // notices go with what they told of.
    statsStore_->settingsWritten();
}

QString TavirelModel::storageProblemText(const Defaults::WriteProblem& problem)
{
    return withRemedy(QStringLiteral("Tavirel cannot save its settings and statistics to %1 (%2). Your changes and the finished tour "
                                     "are kept only until Tavirel quits (Launch at login excepted: its autostart entry is kept "
                                     "apart), and the tour does not open at start while this lasts.")
                          .arg(problem.file, problem.reason),
        problem);
}

// A write that failed while the program ran (a full disk) loses nothing yet: every write puts the whole
// file, so the next one that succeeds, at the next change or on the way out, saves what this one held.
QString TavirelModel::writeFailedText(const Defaults::WriteProblem& problem)
{
    return withRemedy(QStringLiteral("Tavirel could not save its settings and statistics to %1 (%2). What changed is kept while "
                                     "Tavirel runs, and the next write that succeeds saves it: at the next change, or when Tavirel quits.")
                          .arg(problem.file, problem.reason),
        problem);
}

QString TavirelModel::withRemedy(const QString& text, const Defaults::WriteProblem& problem)
{
    if (!problem.notOwn)
        return text;
    // Settings that are not the user's own stay unused until the person acts: say what to do, with the
    // command naming the place at fault, so that it can be copied from the card.
    if (!problem.remedy.isEmpty())
        return text + QLatin1Char(' ') + problem.remedy;
    return text
        + QStringLiteral(" Check the folder or link named: it must be yours (or root's), and no one else may write "
                         "into it (for a folder of yours, chmod go-w, and remove any access list with setfacl -b). "
                         "Or start Tavirel with XDG_CONFIG_HOME set to a folder of your own.");
}

QString TavirelModel::storageMendedText(const Defaults::WriteProblem& problem)
{
    return QStringLiteral("Tavirel started without saving its settings and statistics to %1 (%2). That no longer holds: "
                          "quit Tavirel and start it again, and it saves them from then on. What changed in this run is "
                          "kept only until it quits (Launch at login excepted: its autostart entry is kept apart).")
        .arg(problem.file, problem.reason);
}

// A start that saves nothing keeps to it for the whole run, whatever the place looks like later: the
// card's reason would then no longer be true, and nothing would say that a restart saves.
bool TavirelModel::savesNothing() const
{
    return defaults_.filePath().isEmpty() || defaults_.writeProblem().has_value();
}

void TavirelModel::refreshStorageProblem()
{
    if (!startStorageProblem_ || !storageProblem())
        return;
    const QString text = defaults_.placeMendedSinceStart() ? storageMendedText(*startStorageProblem_)
                                                           : storageProblemText(*startStorageProblem_);
    if (text != *storageProblem())
        assign(storageProblem_, std::optional<QString>(text));
}

void TavirelModel::reportStorageProblem(const Defaults::WriteProblem& problem, bool atStart)
{
    if (storageProblemShown_)
        return;
    storageProblemShown_ = true;
    assign(storageProblem_, std::optional<QString>(atStart ? storageProblemText(problem) : writeFailedText(problem)));
}

void TavirelModel::dismissStorageProblem()
{
    if (storageProblem())
        assign(storageProblem_, std::optional<QString>());
}

// The watcher runs while the HUD shows outside changes or a level card is held open, and only then: its
// poll costs a volume and a brightness read every 0.15 s.
void TavirelModel::updateSystemDisplayMonitoring()
{
    if (!systemDisplayMonitor_)
        return;
    if (showsOutsideChanges() || levelsHeld())
        systemDisplayMonitor_->start();
    else
        systemDisplayMonitor_->stop();
}

bool TavirelModel::showsOutsideChanges() const
{
    return didStart_ && showOverlay() && showSystemControlOverlays();
}

void TavirelModel::pushOverlayPosition()
{
    overlayController_->setPosition(overlayPosition());
    celebrationController_->setPosition(overlayPosition());
}

void TavirelModel::pushHudAppearance()
{
    overlayController_->setAppearance(hudAppearance());
}

void TavirelModel::updateLaunchAtLogin()
{
    try {
        LaunchAtLoginService::setEnabled(*loginItem_, launchAtLogin());
        assign(launchAtLoginError_, std::optional<QString>());
    } catch (const LoginItemError& error) {
        // The switch must not claim a change that did not happen: it shows what holds, the item as it
        // is where that can be told, else the position it had (nothing was changed), and the setting
        // follows.
        const bool holds = loginItem_->isRegistered().value_or(launchAtLoginBefore_);
        if (holds != launchAtLogin()) {
            launchAtLogin_.value = holds;
            launchAtLogin_.write(defaults_);
        }
        assign(launchAtLoginError_,
            std::optional<QString>(QString::fromLatin1(launchAtLoginErrorText) + QStringLiteral(": ") + error.description()));
        Log::console(QStringLiteral("Tavirel launch-at-login update failed: ") + error.description());
    }
}

// MARK: Construction and start

void TavirelModel::makeSystemDisplayMonitor()
{
    const std::weak_ptr<SystemVolumeService> weakVolume = volumeService_;
    const std::weak_ptr<BrightnessService> weakBrightness = brightnessService_;
    const QPointer<TavirelModel> weak(this);
    const Uptime* uptime = &scheduler_.uptime();
    systemDisplayMonitor_ = std::make_unique<SystemDisplayMonitor>(
        SystemDisplayMonitor::defaultInterval,
        [weakVolume, weak]() -> std::optional<SystemDisplayMonitor::VolumeState> {
            const auto volume = weakVolume.lock();
            if (!volume)
                return std::nullopt;
            float level = 0;
            try {
                level = volume->currentVolume();
            } catch (const SystemVolumeServiceError&) {
                if (weak)
                    weak->soundOutputMissing();
                return std::nullopt;
            }
            // An output shown missing that answers the poll again is back.
            if (weak && !weak->soundOutputAvailable())
                weak->refreshVolume();
            return SystemDisplayMonitor::VolumeState { level, mutedOrNot(*volume) };
        },
        [weakBrightness]() -> float {
            const auto brightness = weakBrightness.lock();
            return brightness ? brightness->currentSystemLevel() : 0.0f;
        },
        [uptime] { return uptime->now(); },
        [weak](const OverlaySnapshot& snapshot) {
            if (weak)
                weak->handleSystemDisplayChange(snapshot);
        },
        scheduler_, inputMonitors_);
    systemDisplayMonitor_->setPolledHandler([weak] {
        if (weak)
            weak->followHeldBrightness();
    });
}

void TavirelModel::start()
{
    if (didStart_)
        return;
    didStart_ = true;
    gestureMonitor_->start();
    updateSystemDisplayMonitoring();
    refreshGestureBackend();
    sayWhatIsMissingAtStart();
    startPermissionRefreshTimer();
    observeTouchpads();
    previewCelebrationIfRequested();
}

// Said at start only, not at each permission poll: the popup's cards follow what changes later.
void TavirelModel::sayWhatIsMissingAtStart()
{
    if (touchpadAccess() == TouchpadAccess::noTouchpad)
        Log::console(QString::fromLatin1(noTouchpadConsoleLine));
    const KeyControlNeed need = keyControlNeed();
    if (need.any() && !accessibilityTrusted())
        Log::console(keyControlMissingConsoleLine(need));
}

QString TavirelModel::keyControlMissingConsoleLine(const KeyControlNeed& need)
{
    const QString what = need.mediaKey && need.keyActions ? QStringLiteral("the Play/Pause media key or the keys of your gesture actions")
        : need.mediaKey                                   ? QStringLiteral("the Play/Pause media key")
                                                          : QStringLiteral("the keys of your gesture actions");
    const QString keyControl = PrivacyAccess::title(PrivacyPane::accessibility);
    return QStringLiteral("Tavirel: %1 is missing, so Tavirel cannot press %2 for you; the Grant %1 button in "
                          "Tavirel's popup shows how to give it.")
        .arg(keyControl, what);
}

void TavirelModel::observeTouchpads()
{
    const QPointer<TavirelModel> weak(this);
    Scheduler* scheduler = &scheduler_;
    touchpadObservation_ = touchpads_.observeDevices([weak, scheduler] {
        scheduler->nextTurn([weak] {
            if (weak)
                weak->refreshPermissions();
        });
    });
}

void TavirelModel::previewCelebrationIfRequested()
{
    if (!qEnvironmentVariableIsSet("TAVIREL_CELEBRATE"))
        return;
    const auto milestone = strictInteger(qEnvironmentVariable("TAVIREL_CELEBRATE"));
    if (!milestone)
        return;
    const QPointer<TavirelModel> weak(this);
    const int64_t n = *milestone;
    celebrationPreview_ = scheduler_.after(celebrationPreviewDelay, [weak, n] {
        if (weak)
            weak->celebrationController_->celebrate(n);
    });
}

// MARK: Gesture wiring

namespace {

// A provider that reads the model's setting afresh on every call and answers `fallback` once the
// model is gone.
template <typename R>
std::function<R()> weakProvider(const QPointer<TavirelModel>& weak, R (TavirelModel::*getter)() const, R fallback)
{
    return [weak, getter, fallback] { return weak ? ((*weak).*getter)() : fallback; };
}

} // namespace

void TavirelModel::configureGestureMonitor()
{
    const QPointer<TavirelModel> weak(this);
    GestureMonitor& monitor = *gestureMonitor_;

    // The booleans fall back to off and the texts to empty: a monitor that outlives its model does nothing.
    // The enumerations fall back to their defaults.
    using GestureDefault = GestureSettingDefaults;
    monitor.isEnabled = weakProvider(weak, &TavirelModel::isEnabled, false);
    monitor.sensitivity = weakProvider(weak, &TavirelModel::sensitivity, GestureDefault::sensitivity);
    monitor.controlTarget = weakProvider(weak, &TavirelModel::controlTarget, GestureDefault::controlTarget);
    monitor.modifierEnabled = weakProvider(weak, &TavirelModel::modifierEnabled, false);
    monitor.modifierKey = weakProvider(weak, &TavirelModel::modifierKey, GestureDefault::modifierKey);
    monitor.modifierTarget = weakProvider(weak, &TavirelModel::modifierTarget, GestureDefault::modifierTarget);
    monitor.leftAction = weakProvider(weak, &TavirelModel::leftAction, GestureDefault::leftAction);
    monitor.rightAction = weakProvider(weak, &TavirelModel::rightAction, GestureDefault::rightAction);
    monitor.leftCustomShortcut = weakProvider(weak, &TavirelModel::leftCustomShortcut, QString());
    monitor.rightCustomShortcut = weakProvider(weak, &TavirelModel::rightCustomShortcut, QString());
    monitor.modifierLeftAction = weakProvider(weak, &TavirelModel::modifierLeftAction, GestureDefault::modifierLeftAction);
    monitor.modifierRightAction = weakProvider(weak, &TavirelModel::modifierRightAction, GestureDefault::modifierRightAction);
    monitor.modifierLeftCustomShortcut = weakProvider(weak, &TavirelModel::modifierLeftCustomShortcut, QString());
    monitor.modifierRightCustomShortcut = weakProvider(weak, &TavirelModel::modifierRightCustomShortcut, QString());
    monitor.playPauseGestureEnabled = weakProvider(weak, &TavirelModel::playPauseEnabled, false);
    monitor.threeFingerActivation = weakProvider(weak, &TavirelModel::threeFingerActivation, GestureDefault::threeFingerActivation);
    monitor.threeFingerAction = weakProvider(weak, &TavirelModel::threeFingerAction, GestureDefault::threeFingerAction);
    monitor.threeFingerCustomShortcut = weakProvider(weak, &TavirelModel::threeFingerCustomShortcut, QString());

    monitor.onThreeFinger = [weak](ThreeFingerAction action) {
        if (weak)
            weak->handleThreeFinger(action);
    };
    monitor.onAction = [weak](const QString& name) {
        if (weak)
            weak->handleAction(name);
    };
    monitor.onAdjustment = [weak](ControlTarget target, double deltaPercent, bool viaModifier) {
        if (weak)
            weak->handleAdjustment(target, deltaPercent, viaModifier);
    };
    monitor.onVolumeChanged = [weak](const OverlaySnapshot& snapshot) {
        if (weak)
            weak->handleVolumeChanged(snapshot);
    };
    monitor.onInputActivity = [weak](const QString& source) {
        if (weak)
            weak->handleInputActivity(source);
    };
    monitor.onBackendChanged = [weak] {
        if (weak)
            weak->refreshGestureBackend();
    };
}

void TavirelModel::configureCelebrations()
{
    const QPointer<TavirelModel> weak(this);
    statsStore_->onMilestone = [weak](int64_t milestone) {
        if (weak)
            weak->celebrationController_->celebrate(milestone);
    };
}

void TavirelModel::handleThreeFinger(ThreeFingerAction action)
{
    const auto event = ThreeFingerUsageStatsPolicy::event(action);
    if (!event)
        return;
    if (*event == ThreeFingerUsageStatsPolicy::Event::action)
        statsStore_->recordAction();
    else
        statsStore_->recordPlayPause();
    showThreeFingerOverlay(action);
}

void TavirelModel::handleAction(const QString& name)
{
    statsStore_->recordAction();
    postDialTick(10);
    showActionOverlay(name);
}

void TavirelModel::handleAdjustment(ControlTarget target, double deltaPercent, bool viaModifier)
{
    statsStore_->recordAdjustment(target, deltaPercent, viaModifier);
    // Halves away from zero; a change is at most 100 points, so the whole number always fits.
    const int delta = std::isfinite(deltaPercent) ? int(std::round(std::clamp(deltaPercent, -1e6, 1e6))) : 0;
    postOnboardingAdjustment(target, delta, viaModifier);
}

void TavirelModel::handleVolumeChanged(const OverlaySnapshot& snapshot)
{
    const int percent = snapshot.percentage();
    switch (snapshot.target) {
    case ControlTarget::volume:
        postDialTick(std::abs(percent - volumePercent()));
        assign(volumePercent_, percent);
        assign(isMuted_, snapshot.isMuted);
        if (!soundOutputAvailable())
            assign(soundOutputAvailable_, true);
        break;
    case ControlTarget::brightness:
        postDialTick(std::abs(percent - brightnessPercent()));
        assign(brightnessPercent_, percent);
        break;
    case ControlTarget::actions:
        break;
    }
    systemDisplayMonitor_->record(snapshot);
    showOverlayIfNeeded(snapshot);
}

void TavirelModel::handleInputActivity(const QString& source)
{
    if (lastInputSource() != source)
        assign(lastInputSource_, source);
}

// The levels follow every change the watcher reports, whichever of the HUD and the level card it runs
// for; the HUD shows it only with its switch.
void TavirelModel::handleSystemDisplayChange(const OverlaySnapshot& snapshot)
{
    switch (snapshot.target) {
    case ControlTarget::volume:
        assign(volumePercent_, snapshot.percentage());
        assign(isMuted_, snapshot.isMuted);
        break;
    case ControlTarget::brightness:
        assign(brightnessPercent_, snapshot.percentage());
        break;
    case ControlTarget::actions:
        return;
    }
    if (showsOutsideChanges())
        showOverlayIfNeeded(snapshot);
}

void TavirelModel::followHeldBrightness()
{
    if (!levelsHeld())
        return;
    const int percent = OverlaySnapshot::percentage(brightnessService_->currentLevel());
    if (percent != brightnessPercent())
        assign(brightnessPercent_, percent);
}

void TavirelModel::showOverlayIfNeeded(const OverlaySnapshot& snapshot)
{
    if (FloatingOverlayPolicy::shouldShow(showOverlay(), showOnboarding()))
        overlayController_->show(snapshot);
    else
        overlayController_->hide();
}

void TavirelModel::showOverlayIfNeeded(ControlTarget target, double rotationDegrees)
{
    const bool isVolume = target == ControlTarget::volume;
    const float level = float(isVolume ? volumePercent() : brightnessPercent()) / 100.0f;
    const OverlaySnapshot snapshot(target, level, isVolume && isMuted(), rotationDegrees);
    systemDisplayMonitor_->record(snapshot);
    showOverlayIfNeeded(snapshot);
}

void TavirelModel::showThreeFingerOverlay(ThreeFingerAction action)
{
    std::string symbol;
    std::string caption;
    if (action == ThreeFingerAction::playPause) {
        isMediaPlaying_ = mediaPlayingAfterPress();
        symbol = isMediaPlaying_ ? "play.fill" : "pause.fill";
        caption = isMediaPlaying_ ? "Playing" : "Paused";
    } else {
        symbol = std::string(systemImageName(action));
        const QString shortcut = threeFingerCustomShortcut();
        caption = action == ThreeFingerAction::customShortcut && !shortcut.isEmpty() ? shortcut.toStdString()
                                                                                       : std::string(title(action));
    }
    showOverlayIfNeeded(OverlaySnapshot::action(std::move(symbol), std::move(caption)));
    if (showOnboarding())
        notificationCenter_.post(QString::fromLatin1(OnboardingNotificationNames::tavirelPlayPause));
}

// The state the press leads to. A media player that says what it does is believed (the key was posted
// just before, and a player takes longer than this call to act on it); with none answering in time the
// model keeps alternating its own guess.
bool TavirelModel::mediaPlayingAfterPress()
{
    if (mediaPlayback_) {
        if (const auto status = mediaPlayback_->playbackStatus(mediaStatusTimeout))
            return *status != MediaPlaybackStatus::playing;
    }
    return !isMediaPlaying_;
}

void TavirelModel::showActionOverlay(const QString& caption)
{
    showOverlayIfNeeded(OverlaySnapshot::action("keyboard.fill", caption.toStdString()));
}

void TavirelModel::postDialTick(int delta)
{
    if (!showOnboarding() || delta <= 0)
        return;
    notificationCenter_.post(QString::fromLatin1(OnboardingNotificationNames::tavirelDialTick),
        { { QString::fromLatin1(OnboardingNotificationKeys::percentDelta), delta } });
}

void TavirelModel::postOnboardingAdjustment(ControlTarget target, int delta, bool viaModifier)
{
    if (!showOnboarding() || delta <= 0)
        return;
    notificationCenter_.post(QString::fromLatin1(OnboardingNotificationNames::tavirelAdjustment),
        { { QString::fromLatin1(OnboardingNotificationKeys::percentDelta), delta },
            { QString::fromLatin1(OnboardingNotificationKeys::target), textFromUtf8(storedName(target)) },
            { QString::fromLatin1(OnboardingNotificationKeys::viaModifier), viaModifier } });
}

// MARK: Live state

// Only what is sent as keys needs Key Control: the Play/Pause media key and the keys of actions and
// shortcuts. Volume goes to the sound server and brightness to the backlight through logind, and the
// watch of outside level changes only listens, so neither target nor the system-control overlays
// need it.
KeyControlNeed TavirelModel::keyControlNeed() const
{
    const auto eitherSendsKeys = [](ZeriAction left, ZeriAction right) {
        return requiresAccessibility(left) || requiresAccessibility(right);
    };
    KeyControlNeed need;
    if (playPauseEnabled()) {
        const auto borrowed = zeriAction(threeFingerAction());
        need.mediaKey = !borrowed;
        need.keyActions = borrowed && requiresAccessibility(*borrowed);
    }
    if (controlTarget() == ControlTarget::actions && eitherSendsKeys(leftAction(), rightAction()))
        need.keyActions = true;
    if (modifierEnabled() && modifierTarget() == ControlTarget::actions
        && eitherSendsKeys(modifierLeftAction(), modifierRightAction()))
        need.keyActions = true;
    return need;
}

QString TavirelModel::installedAppPath() const
{
    return QCoreApplication::applicationFilePath();
}

void TavirelModel::refreshVolume()
{
    float level = 0;
    bool available = true;
    try {
        level = volumeService_->currentVolume();
    } catch (const SystemVolumeServiceError&) {
        level = 0;
        available = false;
    }
    assign(volumePercent_, OverlaySnapshot::percentage(level));
    assign(isMuted_, available && mutedOrNot(*volumeService_));
    if (soundOutputAvailable() != available)
        assign(soundOutputAvailable_, available);
}

// The server's socket came or went. A working output is read once: a server that left shows "No sound
// output" at once, with nothing timed while none runs. A missing one is looked for.
void TavirelModel::soundServerChanged()
{
    if (soundOutputAvailable())
        refreshVolume();
    else
        lookForSoundOutput(soundServerRetries);
}

// A server seen arriving may not take connections yet, so a failed look is tried again a few times, a
// second apart.
void TavirelModel::lookForSoundOutput(int retries)
{
    if (soundOutputAvailable())
        return;
    refreshVolume();
    lookForSoundOutputLater(retries);
}

void TavirelModel::lookForSoundOutputLater(int retries)
{
    soundServerRetry_.reset();
    if (soundOutputAvailable() || retries <= 0)
        return;
    const QPointer<TavirelModel> weak(this);
    soundServerRetry_ = scheduler_.after(soundServerRetryDelay, [weak, retries] {
        if (weak)
            weak->lookForSoundOutput(retries - 1);
    });
}

// A read of the output failed outside refreshVolume: the level shown no longer holds. The output is
// read again a few times, a second apart, so that one that answers again returns by itself.
void TavirelModel::soundOutputMissing()
{
    if (!soundOutputAvailable())
        return;
    assign(soundOutputAvailable_, false);
    lookForSoundOutputLater(soundServerRetries);
}

// A volume or mute write the output did not take. A refusal alone says nothing of whether the output
// is there: only one that no longer answers a read either shows as missing. The level and the mute
// state stay as they were; the console says why.
void TavirelModel::volumeWriteFailed(const QString& consoleLine)
{
    Log::console(consoleLine);
    try {
        (void)volumeService_->currentVolume();
    } catch (const SystemVolumeServiceError&) {
        soundOutputMissing();
    }
}

void TavirelModel::refreshBrightness()
{
    assign(brightnessPercent_, OverlaySnapshot::percentage(brightnessService_->currentLevel()));
}

TavirelModel::LevelHold::LevelHold(TavirelModel& model)
    : model_(&model)
{
    ++model.levelHolds_;
    // The watcher takes its baseline first: a change between the two reads is then reported by its
    // first poll rather than lost.
    model.updateSystemDisplayMonitoring();
    model.refreshVolume();
    model.refreshBrightness();
}

TavirelModel::LevelHold::~LevelHold()
{
    if (!model_)
        return;
    --model_->levelHolds_;
    model_->updateSystemDisplayMonitoring();
}

void TavirelModel::refreshPermissions()
{
    const bool wasAccessibilityTrusted = accessibilityTrusted();
    const bool wasInputMonitoringTrusted = inputMonitoringTrusted();
    assign(accessibilityTrusted_, PermissionService::isAccessibilityTrusted(*privacyAccess_));
    assign(touchpadAccess_, privacyAccess_->touchpadAccess());
    assign(inputMonitoringTrusted_, touchpadAccess() == TouchpadAccess::readable);
    const bool granted = (!wasAccessibilityTrusted && accessibilityTrusted()) || (!wasInputMonitoringTrusted && inputMonitoringTrusted());
    if (didStart_ && granted)
        gestureMonitor_->refreshPermissionBackedMonitors();
    refreshGestureBackend();
    if (didStart_)
        armPermissionRefreshTimer(hasPermissionToGrant());
}

bool TavirelModel::hasPermissionToGrant() const
{
    if (!accessibilityTrusted())
        return true;
    return touchpadAccess() != TouchpadAccess::readable && touchpadAccess() != TouchpadAccess::noTouchpad;
}

void TavirelModel::refreshGestureBackend()
{
    assign(gestureBackendDescription_, gestureMonitor_->inputBackendDescription());
    assign(rawTrackpadReady_, gestureMonitor_->hasActiveRawTrackpadInput());
}

void TavirelModel::startPermissionRefreshTimer()
{
    armPermissionRefreshTimer(hasPermissionToGrant());
}

void TavirelModel::armPermissionRefreshTimer(bool fast)
{
    if (permissionRefreshTimer_ && permissionTimerIsFast_ == fast)
        return;
    permissionRefreshTimer_.reset();
    permissionTimerIsFast_ = fast;
    const QPointer<TavirelModel> weak(this);
    Scheduler* scheduler = &scheduler_;
    // Each tick hands the refresh to the next turn of the main loop, so it runs after the tick returned
    // (and may replace the very timer that ticked).
    permissionRefreshTimer_ = scheduler_.every(fast ? fastPermissionPollInterval : slowPermissionPollInterval,
        fast ? fastPermissionPollTolerance : slowPermissionPollTolerance, [weak, scheduler] {
            scheduler->nextTurn([weak] {
                if (weak)
                    weak->refreshPermissions();
            });
        });
}

void TavirelModel::toggleMute()
{
    try {
        volumeService_->setMuted(!mutedOrNot(*volumeService_));
    } catch (const SystemVolumeServiceError& error) {
        volumeWriteFailed(QStringLiteral("Tavirel mute update failed: ") + error.description());
        return;
    }
    refreshVolume();
    showOverlayIfNeeded(ControlTarget::volume, 0);
}

void TavirelModel::setVolumePercent(int percent, BoundedMove::Direction direction)
{
    if (mutedOrNot(*volumeService_)) {
        try {
            volumeService_->setMuted(false);
        } catch (const SystemVolumeServiceError&) {
            // A failed unmute is ignored: the level write below reports what matters.
        }
    }
    // The level as it stands: one that another mixer put above 100 % is lowered from, never raised.
    float from = 0;
    bool fromRead = true;
    try {
        from = volumeService_->currentVolume();
    } catch (const SystemVolumeServiceError&) {
        // Unknown: the write keeps to 0…100 %, and says what went wrong if the output is gone.
        fromRead = false;
    }
    // A move that leaves the level where it stands (a step up from 150.40 %) writes nothing: the
    // output keeps its level, and its channels their balance. A level that could not be read is no
    // level to step from: the one asked is written (a step down from an unknown 0 would silence it).
    const float asked = float(percent) / 100.0f;
    const float level = fromRead ? BoundedMove::along(direction, from, asked, 0.0f, 1.0f) : asked;
    try {
        if (level != from || !fromRead)
            volumeService_->setVolume(level, from);
    } catch (const SystemVolumeServiceError& error) {
        volumeWriteFailed(QStringLiteral("Tavirel manual volume update failed: ") + error.description());
        return;
    }
    refreshVolume();
    showOverlayIfNeeded(ControlTarget::volume, 0);
}

void TavirelModel::setBrightnessPercent(int percent)
{
    brightnessService_->setLevel(float(percent) / 100.0f);
    refreshBrightness();
    showOverlayIfNeeded(ControlTarget::brightness, 0);
}

void TavirelModel::stepBrightnessPercent(int percent)
{
    brightnessService_->stepLevel(float(brightnessPercent()) / 100.0f, float(percent) / 100.0f);
    refreshBrightness();
    showOverlayIfNeeded(ControlTarget::brightness, 0);
}

void TavirelModel::requestAccessibilityPermission()
{
    PermissionService::requestAccessibilityPermission(*privacyAccess_);
    refreshPermissions();
}

void TavirelModel::requestInputMonitoringPermission()
{
    PermissionService::requestInputMonitoringPermission(*privacyAccess_);
    PermissionService::openInputMonitoringSettings(*privacyAccess_);
    refreshPermissions();
}

void TavirelModel::requestRecommendedPermissions()
{
    requestInputMonitoringPermission();
    if (needsAccessibilityPermission())
        requestAccessibilityPermission();
}

void TavirelModel::openPrivacySettings()
{
    PermissionService::openPrivacySettings(*privacyAccess_);
}

// MARK: Onboarding

void TavirelModel::hideOverlayWhenOnboardingShows()
{
    if (showOnboarding())
        overlayController_->hide();
}

bool TavirelModel::hasCompletedOnboarding() const
{
    return defaults_.boolValue(QString::fromLatin1(Keys::hasCompletedOnboarding)).value_or(false);
}

void TavirelModel::setHasCompletedOnboarding(bool completed)
{
    defaults_.setBool(QString::fromLatin1(Keys::hasCompletedOnboarding), completed);
}

OnboardingStep TavirelModel::onboardingStep() const
{
    const auto raw = defaults_.integerValue(QString::fromLatin1(Keys::onboardingStep));
    if (!raw)
        return OnboardingStep::welcome;
    return onboardingStepFromRawValue(*raw).value_or(OnboardingStep::welcome);
}

void TavirelModel::persistOnboardingStep(OnboardingStep step)
{
    defaults_.setInteger(QString::fromLatin1(Keys::onboardingStep), rawValue(step));
}

bool TavirelModel::shouldShowOnboardingAtLaunch() const
{
    if (qEnvironmentVariable("TAVIREL_FORCE_ONBOARDING") == QLatin1String("1"))
        return true;
    if (hasCompletedOnboarding())
        return false;
    // Where the settings cannot be written the finished tour cannot be remembered either: it would
    // come back at every start for that reason alone.
    return !defaults_.writeProblem();
}

void TavirelModel::presentOnboardingIfNeeded()
{
    if (shouldShowOnboardingAtLaunch())
        presentOnboarding();
}

void TavirelModel::presentOnboarding()
{
    if (!isEnabled())
        setIsEnabled(true);
    setShowOnboarding(true);
}

void TavirelModel::replayOnboarding()
{
    persistOnboardingStep(OnboardingStep::welcome);
    presentOnboarding();
}

void TavirelModel::completeOnboarding()
{
    setHasCompletedOnboarding(true);
    defaults_.remove(QString::fromLatin1(Keys::onboardingStep));
    setShowOnboarding(false);
}

} // namespace tavirel
