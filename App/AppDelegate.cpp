#include "App/AppDelegate.h"

#include "Platform/Notifications/DesktopNotifications.h"

#include "App/AppOpenPresentationPolicy.h"
#include "App/PopoverPageResetCoordinator.h"
#include "App/StatusItemConfiguration.h"
#include "Core/UILabConfiguration.h"
#include "Platform/Display/Screens.h"
#include "Platform/Log/Log.h"
#include "Platform/Shell/ProcessLauncher.h"
#include "Platform/Shell/RelaunchHelper.h"
#include "Platform/Shell/StatusItem.h"
#include "Platform/X11/X11WindowSight.h"
#include "Services/UpdaterService.h"
#include "Services/UsageStatsStore.h"
#include "Stores/TavirelModel.h"
#include "Views/Popover/MenuBarNavigationState.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Popover/StatusPopoverPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace tavirel {

namespace {

QPointer<AppDelegate>& sharedDelegate()
{
    static QPointer<AppDelegate> delegate;
    return delegate;
}

bool& explicitTermination()
{
    static bool allowed = false;
    return allowed;
}

} // namespace

AppDelegate::AppDelegate(Platform platform, Factories factories, QObject* parent)
    : QObject(parent)
    , platform_(std::move(platform))
    , factories_(std::move(factories))
    , menuNavigation_(std::make_unique<MenuBarNavigationState>(MenuBarPage::main))
    , lastAwayClose_(Uptime::never)
{
}

AppDelegate::~AppDelegate()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    popoverMonitor_.reset();
    delete statusPopover_.data();
    delete statsWindow_.data();
}

AppDelegate* AppDelegate::shared()
{
    return sharedDelegate().data();
}

bool AppDelegate::allowsExplicitTermination()
{
    return explicitTermination();
}

void AppDelegate::clearExplicitTerminationForTesting()
{
    explicitTermination() = false;
}

TavirelModel& AppDelegate::model()
{
    if (!model_)
        model_ = &factories_.model(UILabConfiguration::isEnabled());
    return *model_;
}

PopoverPageResetCoordinator& AppDelegate::popoverPageResetCoordinator()
{
    if (!popoverPageResetCoordinator_) {
        // The reset holds the navigation state, not the delegate.
        MenuBarNavigationState* navigation = menuNavigation_.get();
        popoverPageResetCoordinator_ = std::make_unique<PopoverPageResetCoordinator>(*platform_.scheduler,
            [navigation] { navigation->resetToMain(); });
    }
    return *popoverPageResetCoordinator_;
}

QWidget* AppDelegate::statsWindow() const
{
    return statsWindow_.data();
}

void AppDelegate::applicationDidFinishLaunching()
{
    sharedDelegate() = this;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);

    if (UILabConfiguration::isEnabled()) {
        // The lab owns the run: no tray icon, no update service, no model start, no tour.
        uiLabController_ = factories_.presentUILab(model());
        return;
    }
    // Opting out of automatic and sudden termination and holding a background activity have no
    // counterpart on Linux: a desktop session neither suspends nor reaps a running tray program.
    factories_.registerInputMonitoringStatus();
    configureStatusItem();
    QPointer<AppDelegate> weak(this);
    platform_.scheduler->nextTurn([weak] {
        if (weak)
            weak->closePlaceholderWindows();
    });
    factories_.startUpdater();
    model().start();
    onboardingController_ = factories_.makeOnboardingController(model());
    model().presentOnboardingIfNeeded();
    // The tour that opens on default settings would otherwise look like a first start: the person is
    // told, over it, why the settings are gone and where the old file is (the popup's card says it too).
    if (const auto& kept = model().settingsKeptAside())
        notifyDesktop(model().settingsKeptAsideTitleText(), *kept, nullptr);
}

void AppDelegate::closePlaceholderWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->windowTitle() == QLatin1String(placeholderWindowTitle))
            window->close();
}

void AppDelegate::configureStatusItem()
{
    statusItem_ = factories_.makeStatusItem();
    QPointer<AppDelegate> weak(this);
    statusItem_->setAction([weak] {
        if (weak)
            weak->toggleStatusPopover();
    });
    updateStatusItemAppearance(model().isEnabled());
    statusItem_->setVisible(true);
    // Consecutive repeats of the same value are dropped; the current value is delivered at once.
    const auto deliver = [weak](bool isEnabled) {
        if (!weak || weak->shownEnabled_ == isEnabled)
            return;
        weak->shownEnabled_ = isEnabled;
        weak->updateStatusItemAppearance(isEnabled);
    };
    shownEnabled_.reset();
    deliver(model().isEnabled());
    connect(&model(), &TavirelModel::isEnabledChanged, this, deliver);
    // Said as it is: without a tray, the item is made but nothing shows it.
    Log::info(logCategory, statusItem_->isTrayAvailable() ? QStringLiteral("Created visible system tray status item")
                                                          : QStringLiteral("Created system tray status item; no system tray shows it"));
    if (!statusItem_->isTrayAvailable() && !noTrayReported_) {
        noTrayReported_ = true;
        reportMissingTray();
    }
}

// Said where the person looks: the desktop's notification; the console only when no notification
// service takes it.
void AppDelegate::reportMissingTray()
{
    notifyDesktop(QString::fromUtf8(noTraySummary), QString::fromUtf8(noTrayBody),
        [] { Log::console(QString::fromUtf8(noTrayConsoleLine)); });
}

void AppDelegate::notifyDesktop(const QString& summary, const QString& body, std::function<void()> whenNotShown)
{
    if (!platform_.desktopNotifications) {
        if (whenNotShown)
            whenNotShown();
        return;
    }
    platform_.desktopNotifications->post(summary, body, [whenNotShown = std::move(whenNotShown)](bool shown) {
        if (!shown && whenNotShown)
            whenNotShown();
    });
}

void AppDelegate::updateStatusItemAppearance(bool isEnabled)
{
    if (!statusItem_)
        return;
    statusItem_->setImage(StatusItemConfiguration::statusImage(StatusItemConfiguration::opacity(isEnabled)));
    statusItem_->setToolTip(StatusItemConfiguration::toolTip(isEnabled));
}

void AppDelegate::toggleStatusPopover()
{
    if (statusPopover_ && statusPopover_->isShown()) {
        closePopover();
        return;
    }
    if (platform_.scheduler->uptime().now() - lastAwayClose_ < reopenGuard)
        return;
    comeForward();
}

void AppDelegate::comeForward()
{
    // The Statistics window that the person has on this desktop keeps the popup closed; under other
    // windows it would be out of reach, so it comes forward, raised and active, in the popup's place.
    if (statsWindowVisible()) {
        closePopover();
        presentStatsWindow();
        return;
    }
    presentStatusPopoverIfAllowed();
}

bool AppDelegate::statsWindowVisible() const
{
    if (!statsWindow_ || !statsWindow_->isVisible())
        return false;
    // As the window manager shows it. Where that cannot be read the window counts as out of sight, so
    // that the tray icon never leaves the person without the popup.
    const std::optional<X11WindowSight::Sight> sight = X11WindowSight::of(statsWindow_->windowHandle());
    return sight && AppOpenPresentationPolicy::statsWindowVisible(true, sight->minimised, sight->onCurrentDesktop);
}

void AppDelegate::presentStatusPopoverIfAllowed()
{
    if (!AppOpenPresentationPolicy::shouldPresentStatusPopover(model().showOnboarding(), UILabConfiguration::isEnabled(),
            statsWindowVisible()))
        return;
    if (!statusItem_)
        return;
    popoverPageResetCoordinator().cancelPendingReset();
    if (statusPopover_ && statusPopover_->isShown()) {
        statusPopover_->activate();
        return;
    }
    model().refreshVolume();
    model().refreshBrightness();
    model().refreshPermissions();
    model().refreshStorageProblem();

    StatusPopover* popover = makeStatusPopover();
    const std::optional<QRect> icon = statusItem_->geometry();
    const QRect anchor = StatusPopoverPlacement::anchor(icon, platform_.screens->cursorPosition());
    std::vector<QRect> frames;
    std::vector<QRect> areas;
    for (const ScreenFrames& screen : platform_.screens->screens()) {
        frames.push_back(screen.frame);
        areas.push_back(screen.visibleFrame);
    }
    const auto area = StatusPopoverPlacement::availableArea(anchor, frames, areas);
    if (!area) {
        Log::console(QStringLiteral("Tavirel cannot open its popup: there is no screen to show it on."));
        return;
    }
    // A screen with less free height than the popup's gets a shorter popup, its page body scrolling,
    // so that the footer stays on the screen.
    popover->fitHeight(StatusPopoverPlacement::fittedHeight(anchor, icon && !icon->isEmpty(),
        popover->preferredSize().height(), popover->minimumHeight(), *area));
    popover->presentAt(StatusPopoverPlacement::topLeft(anchor, popover->size(), *area));

    popoverMonitor_.reset();
    QPointer<AppDelegate> weak(this);
    popoverMonitor_ = platform_.inputMonitors->addGlobalMonitor(InputEventMask::leftMouseDown | InputEventMask::rightMouseDown,
        [weak](const InputEvent&) {
            if (weak)
                weak->handleOutsideClick();
        });
}

void AppDelegate::handleOutsideClick()
{
    if (!statusPopover_ || !statusPopover_->isShown())
        return;
    // Raw presses reach this monitor from every window, ours included: only presses elsewhere count,
    // and a press on the tray icon is left to the icon's own toggle.
    const QPoint pointer = platform_.screens->cursorPosition();
    if (statusPopover_->ownsPoint(pointer))
        return;
    const std::optional<QRect> icon = statusItem_ ? statusItem_->geometry() : std::nullopt;
    if (icon && icon->contains(pointer))
        return;
    lastAwayClose_ = platform_.scheduler->uptime().now();
    closePopover();
}

StatusPopover* AppDelegate::makeStatusPopover()
{
    if (statusPopover_)
        return statusPopover_;
    QWidget* content = factories_.makePopoverContent(model(), *menuNavigation_);
    statusPopover_ = new StatusPopover(content);
    connect(statusPopover_, &StatusPopover::closed, this, &AppDelegate::popoverDidClose);
    connect(statusPopover_, &StatusPopover::deactivatedAway, this,
        [this] { lastAwayClose_ = platform_.scheduler->uptime().now(); });
    QPointer<AppDelegate> weak(this);
    const Uptime* uptime = &platform_.scheduler->uptime();
    statusPopover_->setFirstPaintObserver([weak, uptime] {
        const double now = uptime->now();
        Log::debug(logCategory, QStringLiteral("Popover first paint at uptime %1").arg(now, 0, 'f', 6));
        if (weak)
            emit weak->popoverFirstPainted(now);
    });
    return statusPopover_;
}

void AppDelegate::closePopover()
{
    if (statusPopover_ && statusPopover_->isShown())
        statusPopover_->close();
}

void AppDelegate::popoverDidClose()
{
    popoverMonitor_.reset();
    popoverPageResetCoordinator().scheduleResetAfterClose();
}

void AppDelegate::applicationDidBecomeActive()
{
    model().refreshPermissions();
}

bool AppDelegate::applicationShouldHandleReopen()
{
    // As a tray click does, on the next turn.
    QPointer<AppDelegate> weak(this);
    platform_.scheduler->nextTurn([weak] {
        if (weak)
            weak->comeForward();
    });
    return false;
}

// The statistics are saved on the way out (endProgram), whenever the gate lets the program go.
AppDelegate::TerminateReply AppDelegate::applicationShouldTerminate() const
{
    return explicitTermination() || sessionEnding_ ? TerminateReply::now : TerminateReply::cancel;
}

void AppDelegate::requestTermination(int exitStatus)
{
    if (applicationShouldTerminate() == TerminateReply::now)
        endProgram(exitStatus);
}

void AppDelegate::endProgram(int exitStatus)
{
    if (ending_)
        return;
    ending_ = true;
    model().statsStore().saveNow();
    platform_.exitProcess(exitStatus);
}

void AppDelegate::handleTerminationSignal(int signalNumber)
{
    // A second signal told before the end began is the same request.
    if (ending_)
        return;
    Log::info(logCategory, model().savesNothing()
            ? QStringLiteral("Signal %1: quitting (this run saves nothing)").arg(signalNumber)
            : QStringLiteral("Signal %1: saving the statistics and quitting").arg(signalNumber));
    endProgram(0);
}

void AppDelegate::handleSessionEnd()
{
    Log::info(logCategory, model().savesNothing() ? QStringLiteral("The session is ending (this run saves nothing)")
                                                  : QStringLiteral("The session is ending: saving the statistics"));
    sessionEnding_ = true;
    model().statsStore().saveNow();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // A quit asked of the application from outside our own commands meets the gate; one it lets
    // through ends the program the one way, and the loop's own end follows with the same status.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        if (applicationShouldTerminate() == TerminateReply::cancel) {
            event->ignore();
            return true;
        }
        endProgram(0);
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::quit(int exitStatus)
{
    explicitTermination() = true;
    if (AppDelegate* delegate = shared())
        delegate->requestTermination(exitStatus);
}

void AppDelegate::allowTerminationForUpdate()
{
    explicitTermination() = true;
}

void AppDelegate::relaunch()
{
    AppDelegate* delegate = shared();
    if (!delegate)
        return;
    const Platform& platform = delegate->platform_;
    // The person asked for a restart: one that cannot happen is said where they look, and the program
    // keeps running.
    const auto cannotRestart = [delegate](const QString& why) {
        delegate->notifyDesktop(QStringLiteral("Tavirel Cannot Restart"),
            QStringLiteral("Tavirel cannot start itself again: %1. Quit Tavirel and start it again yourself.").arg(why), nullptr);
    };
    const QString program = RelaunchHelper::executableToRelaunch(platform.executablePath);
    // A helper handed no path, or one that is not the program's, would end the program and start nothing.
    if (const auto refused = RelaunchHelper::whyNotStartable(program)) {
        Log::error(logCategory, QStringLiteral("Tavirel cannot start itself again: %1").arg(*refused));
        cannotRestart(*refused);
        return;
    }
    const QStringList arguments = RelaunchHelper::arguments(platform.processId, program);
    if (const auto failure = platform.processLauncher->startDetached(QString::fromLatin1(RelaunchHelper::shell), arguments)) {
        Log::error(logCategory, QStringLiteral("Relaunch helper failed to start: %1").arg(*failure));
        cannotRestart(QStringLiteral("the helper that starts it again failed to start (%1)").arg(*failure));
        return;
    }
    explicitTermination() = true;
    delegate->requestTermination();
}

void AppDelegate::showStatsWindow()
{
    AppDelegate* delegate = shared();
    if (!delegate || delegate->model().showOnboarding() || UILabConfiguration::isEnabled())
        return;
    delegate->closePopover();
    delegate->presentStatsWindow();
}

void AppDelegate::presentStatsWindow()
{
    if (model().showOnboarding() || UILabConfiguration::isEnabled())
        return;
    if (statsWindow_) {
        // Minimised or on another desktop, it comes back here: without a taskbar nothing else would
        // bring it.
        statsWindow_->setWindowState(statsWindow_->windowState() & ~Qt::WindowMinimized);
        X11WindowSight::bringToCurrentDesktop(statsWindow_->windowHandle());
        statsWindow_->show();
        statsWindow_->raise();
        statsWindow_->activateWindow();
        return;
    }
    QWidget* window = factories_.makeStatsWindow(model());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    statsWindow_ = window;
}

void AppDelegate::replayOnboarding()
{
    AppDelegate* delegate = shared();
    if (!delegate || UILabConfiguration::isEnabled())
        return;
    delegate->closePopover();
    if (delegate->statsWindow_)
        delegate->statsWindow_->hide();
    delegate->model().replayOnboarding();
}

void AppDelegate::checkForUpdates()
{
    UpdaterService::shared().checkForUpdates();
}

bool AppDelegate::hasTray()
{
    const AppDelegate* delegate = shared();
    return !delegate || !delegate->statusItem_ || delegate->statusItem_->isTrayAvailable();
}

} // namespace tavirel
