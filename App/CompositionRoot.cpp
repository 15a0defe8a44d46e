/*
 * Builds the concrete platform objects and wires them into the AppDelegate. The constructor makes
 * the privacy guide, launcher, screens, haptics and clipboard, then the permission flow with hooks
 * back into the model, the updater factory, and the delegate's Platform and Factories. It then
 * routes termination signals, the session manager's commit request and activation changes to the
 * delegate. The model is made only when the delegate first reads it, through makeModel, which also
 * keeps the brightness service that endSoftwareDimming later reaches. The permission-flow hooks
 * dereference model_, so they rely on that first read having happened before they run.
 */
#include "App/CompositionRoot.h"

#include "App/UILabSession.h"

#include "Core/UILabConfiguration.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Clipboard/SystemClipboard.h"
#include "Platform/Audio/AudioObjects.h"
#include "Platform/Audio/SoundServerWatch.h"
#include "Platform/Notifications/DesktopNotifications.h"
#include "Platform/Display/SystemScreens.h"
#include "Platform/Input/ClickTap.h"
#include "Platform/Input/InputMonitors.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Log/Log.h"
#include "Platform/Media/MprisMediaPlayback.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Session/AutostartLoginItem.h"
#include "Platform/Session/LinuxPrivacyGuide.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Session/ScreenLock.h"
#include "Platform/Session/Workspace.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Shell/QtProcessLauncher.h"
#include "Platform/Shell/RelaunchHelper.h"
#include "Platform/Shell/SystemTrayStatusItem.h"
#include "Platform/Shell/TerminationSignals.h"
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/SystemClock.h"
#include "Platform/Touchpad/Haptics.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Platform/Update/LinuxUpdateEngine.h"
#include "Platform/Update/UpdateBuildConfiguration.h"
#include "Platform/Update/VersionedInstall.h"
#include "Services/AppearancePreferences.h"
#include "Services/BrightnessService.h"
#include "Services/HapticFeedbackService.h"
#include "Services/PermissionFlowCoordinator.h"
#include "Services/SystemVolumeService.h"
#include "Services/UpdaterService.h"
#include "Services/UsageStatsStore.h"
#include "Stores/TavirelModel.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Views/Celebration/CelebrationBannerView.h"
#include "Views/Celebration/CelebrationBurstView.h"
#include "Views/Celebration/CelebrationOverlayController.h"
#include "Views/HUD/OverlayWindowController.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Onboarding/OnboardingWindowController.h"
#include "Views/Popover/AppMetadata.h"
#include "Views/Popover/MenuBarContentView.h"
#include "Views/Stats/StatsWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QUrl>

#include <unistd.h>

namespace tavirel {

namespace {

// An empty configured address becomes nullopt, so the updater sees no feed rather than an empty
// one: "" gives nullopt, any other text is passed through unchanged.
std::optional<std::string> feedAddress(const char* address)
{
    const std::string text = address;
    return text.empty() ? std::nullopt : std::optional(text);
}

// Answers true only when the first button, the accept-role default, was clicked; the second button
// or any other way of closing the alert gives false.
bool runRelaunchAlert(const PermissionFlowRelaunchPrompt& prompt)
{
    QMessageBox alert;
    alert.setWindowTitle(QStringLiteral("Tavirel"));
    // Plain text keeps the prompt's strings from being read as rich text markup.
    alert.setTextFormat(Qt::PlainText);
    alert.setText(prompt.messageText);
    alert.setInformativeText(prompt.informativeText);
    // QList::value returns an empty string for a missing index, so a prompt with fewer than two
    // labels still builds both buttons, just unlabeled.
    QPushButton* restart = alert.addButton(prompt.buttons.value(0), QMessageBox::AcceptRole);
    alert.addButton(prompt.buttons.value(1), QMessageBox::RejectRole);
    alert.setDefaultButton(restart);
    alert.exec();
    return alert.clickedButton() == restart;
}

} // namespace

// The same executable resolution the relaunch uses, handed to the autostart entry so a login start
// runs what a restart would.
QString CompositionRoot::launcherPath()
{
    return RelaunchHelper::executableToRelaunch(QCoreApplication::applicationFilePath());
}

CompositionRoot::CompositionRoot(QApplication& application)
    : privacy_(PrivacyAccess::system())
    , guide_(std::make_unique<LinuxPrivacyGuide>(*privacy_))
    , launcher_(std::make_unique<QtProcessLauncher>())
    , screens_(std::make_unique<SystemScreens>())
    , tourHaptics_(std::make_unique<SystemHapticFeedbackService>(Haptics::system()))
    , clipboard_(std::make_unique<SystemClipboard>())
{
    Scheduler& scheduler = QtScheduler::shared();
    // The first three hooks read model_, which only makeModel sets; the remaining hooks call the
    // static relaunch, do nothing, and show the alert above.
    permissionFlow_ = std::make_unique<PermissionFlowCoordinator>(*guide_, scheduler,
        PermissionFlowCoordinator::Hooks {
            [this] { model_->refreshPermissions(); },
            [this] { return model_->rawTrackpadReady(); },
            [this] { return model_->showOnboarding(); },
            [] { AppDelegate::relaunch(); },
            [] { },
            runRelaunchAlert,
        });
    // Installed before the delegate exists, since the delegate's startUpdater and the popup's
    // content both call UpdaterService::shared(), which needs the factory in place at that first
    // call.
    installUpdaterFactory();

    AppDelegate::Platform platform;
    platform.scheduler = &scheduler;
    platform.inputMonitors = &InputMonitors::system();
    platform.screens = screens_.get();
    platform.processLauncher = launcher_.get();
    // Ends the main loop, not the process, so the windows and gamma tables are restored after the
    // loop returns.
    platform.exitProcess = [](int status) { QCoreApplication::exit(status); };
    // Handed to the relaunch helper's arguments along with the program path.
    platform.processId = ::getpid();
    platform.executablePath = QCoreApplication::applicationFilePath();
    platform.desktopNotifications = DesktopNotifications::system();

    AppDelegate::Factories factories;
    // The delegate caches the returned reference, so this runs once per run, with uiLab chosen by
    // the delegate.
    factories.model = [this](bool uiLab) -> TavirelModel& { return makeModel(uiLab); };
    factories.makeStatusItem = [] { return std::make_unique<SystemTrayStatusItem>(); };
    factories.registerInputMonitoringStatus = [this] { guide_->registerInputMonitoringStatus(); };
    // Reading the shared instance is what creates the service through the installed factory.
    factories.startUpdater = [] { UpdaterService::shared(); };
    factories.makeOnboardingController = [this](TavirelModel& model) -> std::unique_ptr<QObject> {
        OnboardingWindowController::Environment environment;
        environment.scheduler = &QtScheduler::shared();
        environment.screens = &Screens::system();
        environment.workspace = &Workspace::system();
        environment.notifications = &NotificationCenter::defaultCenter();
        environment.haptics = tourHaptics_.get();
        environment.appearance = &AppearancePreferences::shared();
        environment.pictures = OnboardingPictures::forExecutableFolder(QCoreApplication::applicationDirPath());
        environment.applicationWindows = [] { return OnboardingWindowController::applicationWindowList(); };
        // The permission flow records a pending relaunch for the tour; the controller takes it
        // once through this call.
        environment.consumeOnboardingRelaunch = [this] { return permissionFlow_->consumeOnboardingRelaunch(); };
        environment.relaunch = [] { AppDelegate::relaunch(); };
        environment.hasTray = [] { return AppDelegate::hasTray(); };
        return std::make_unique<OnboardingWindowController>(model, *permissionFlow_, std::move(environment));
    };
    factories.presentUILab = [](TavirelModel& model) -> std::unique_ptr<QObject> {
        auto session = std::make_unique<UILabSession>(model, QtScheduler::shared(), SystemClock::shared());
        session->present();
        return session;
    };
    factories.makePopoverContent = [this](TavirelModel& model, MenuBarNavigationState& navigation) -> QWidget* {
        MenuBarContentView::Environment environment;
        environment.permissionFlow = permissionFlow_.get();
        environment.pointer = [] { return QPointF(QCursor::pos()); };
        environment.showStatsWindow = [] { AppDelegate::showStatsWindow(); };
        environment.quit = [] { AppDelegate::quit(); };
        environment.replayOnboarding = [] { AppDelegate::replayOnboarding(); };
        environment.calendar = &SystemClock::shared();
        // Export and copy actions on the statistics act on the same store the model uses, with the
        // system clipboard.
        environment.dataOperations = StatisticsDataActions::operationsFor(model.statsStore(), *clipboard_);
        environment.marketingVersion = AppMetadata::marketingVersion();
        return new MenuBarContentView(model, AppearancePreferences::shared(), UpdaterService::shared(), environment,
            &navigation);
    };
    factories.makeStatsWindow = [](TavirelModel& model) -> QWidget* {
        return new StatsWindow(model.statsStore(), SystemClock::shared(), AppearancePreferences::shared());
    };
    // From here on the Platform and Factories belong to the delegate; the lambdas above still
    // point back into this object, so it must outlive the delegate.
    delegate_ = std::make_unique<AppDelegate>(std::move(platform), std::move(factories));

    AppDelegate* delegate = delegate_.get();
    // The handler holds a raw delegate pointer; the destructor resets signals_ before delegate_ so
    // no signal reaches a destroyed delegate.
    signals_ = std::make_unique<TerminationSignals>([delegate](int signalNumber) { delegate->handleTerminationSignal(signalNumber); });
    // The session end marks the delegate so the quit that follows passes its termination gate.
    connect(&application, &QGuiApplication::commitDataRequest, this, [delegate](QSessionManager&) {
        // Never cancelled: the session ends, the statistics are on disk.
        delegate->handleSessionEnd();
    });
    connect(&application, &QGuiApplication::applicationStateChanged, this, [delegate](Qt::ApplicationState state) {
        // A UI lab run skips the permission refresh, matching the delegate's launch, which starts
        // nothing in the lab.
        if (state == Qt::ApplicationActive && !UILabConfiguration::isEnabled())
            delegate->applicationDidBecomeActive();
    });
}

CompositionRoot::~CompositionRoot()
{
    // Signals first, then the delegate: the reverse order would leave a window where a signal
    // calls into a freed delegate.
    signals_.reset();
    delegate_.reset();
}

void CompositionRoot::endSoftwareDimming()
{
    // Null in a UI lab run and before the model is made, so the call then does nothing.
    if (brightness_)
        brightness_->endSoftwareDimming();
}

TavirelModel& CompositionRoot::makeModel(bool uiLab)
{
    Scheduler& scheduler = QtScheduler::shared();
    if (uiLab) {
        // The lab model leaves brightness_ unset, so endSoftwareDimming has nothing to end.
        model_ = TavirelModel::makeUILabModel(scheduler, SystemClock::shared());
        return *model_;
    }
    Defaults& defaults = Defaults::standard();
    TavirelModel::Dependencies d;
    d.defaults = &defaults;
    d.volumeService = std::make_shared<SystemVolumeService>(AudioObjects::system());
    // Kept in a member as well as in the dependencies so endSoftwareDimming can reach it without
    // going through the model.
    brightness_ = std::make_shared<BrightnessService>(defaults, BrightnessService::Layers::system());
    d.brightnessService = brightness_;
    d.overlayController = std::make_shared<OverlayWindowController>(scheduler, Screens::system(), &AccessibilityOptions::shared());
    d.celebrationController = std::make_shared<CelebrationOverlayController>(scheduler, Screens::system());
    // The process-wide store, so that every reader of the statistics sees one record.
    d.statsStore = std::shared_ptr<UsageStatsStore>(&UsageStatsStore::shared(), [](UsageStatsStore*) { });
    // The gesture monitor's platform, built from the process-wide system services and this
    // scheduler.
    d.gesturePlatform = GestureMonitor::Platform { &InputMonitors::system(), &Workspace::system(), &ClickTap::system(),
        &MultitouchDevices::system(), &scheduler, KeyEvents::system(), ScreenLock::system() };
    d.scheduler = &scheduler;
    d.hapticFeedback = std::make_unique<SystemHapticFeedbackService>(Haptics::system());
    d.privacyAccess = privacy_;
    // Autostart starts the resolved launcher path, with no extra arguments.
    d.loginItem = std::make_shared<AutostartLoginItem>(QString(), QStringList { launcherPath() });
    d.mediaPlayback = std::make_shared<MprisMediaPlayback>(QDBusConnection::sessionBus());
    d.notificationCenter = &NotificationCenter::defaultCenter();
    // Each call opens a new watch on the session's sound server socket; the returned object keeps
    // it alive and runs onChange on changes.
    d.watchSoundServer = [](std::function<void()> onChange) -> std::unique_ptr<QObject> {
        return SoundServerWatch::create(SoundServerWatch::sessionSocketPath(), std::move(onChange));
    };
    model_ = std::make_unique<TavirelModel>(std::move(d));
    return *model_;
}

void CompositionRoot::installUpdaterFactory()
{
    // The lambda runs when UpdaterService::shared() is first read, not here.
    UpdaterService::setSharedFactory([] {
        UpdaterService::Environment environment;
        // Stable first, then beta; either entry is nullopt when its build address is empty.
        environment.feedAddresses = { feedAddress(UpdateBuildConfiguration::stableFeedAddress),
            feedAddress(UpdateBuildConfiguration::betaFeedAddress) };
        // Only opens the termination gate; the engine's own relaunch hook below does the restart,
        // which sets the gate too.
        environment.shell.allowTerminationForUpdate = [] { AppDelegate::allowTerminationForUpdate(); };
        environment.shell.openURL = [](const std::string& address) {
            QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
        };
        environment.makeEngine = [](UpdateEngineDelegate& delegate) -> std::unique_ptr<UpdateEngine> {
            LinuxUpdateEngine::Configuration configuration;
            configuration.currentVersion = UpdaterService::defaultCurrentVersion();
            // Update installs go under the prefix that holds the running executable.
            configuration.installPrefix = VersionedInstall::prefixOfExecutable(QCoreApplication::applicationFilePath());
            configuration.publicKey = UpdateBuildConfiguration::publicKey;
            configuration.relaunch = [] { AppDelegate::relaunch(); };
            return std::make_unique<LinuxUpdateEngine>(delegate, configuration, QtScheduler::shared(),
                SystemClock::shared(), Defaults::standard());
        };
        return std::make_unique<UpdaterService>(true, Defaults::standard(), std::move(environment));
    });
}

} // namespace tavirel
