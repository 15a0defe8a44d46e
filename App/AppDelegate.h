#pragma once

#include "Platform/Input/InputMonitors.h"
#include "Platform/Time/Scheduler.h"
#include "Views/Popover/StatusPopover.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tavirel {

class DesktopNotifications;
class MenuBarNavigationState;
class PopoverPageResetCoordinator;
class ProcessLauncher;
class Screens;
class StatusItem;
class StatusPopover;
class TavirelModel;

// The application shell: it runs the launch sequence, keeps the tray icon and its popup, the
// statistics window and the tour's controller, and holds the termination gate. Commands that views
// and other parts call (quit, relaunch, show the statistics, replay the tour, check for updates, let
// an update end the process) are static and reach the running delegate through shared(). Main thread.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    enum class TerminateReply { now, cancel };

    // The machine the shell acts on; the composition root gives the real one.
    struct Platform {
        Scheduler* scheduler = nullptr;
        InputMonitors* inputMonitors = nullptr; // global mouse presses close the popup
        const Screens* screens = nullptr;       // the pointer and the screens' free areas
        ProcessLauncher* processLauncher = nullptr;
        // Ends the main loop with that status; from then on a signal that would end the process is
        // ignored until it has gone.
        std::function<void(int)> exitProcess;
        qint64 processId = 0;
        QString executablePath;
        // Where a missing tray is reported; absent: only the console line.
        std::shared_ptr<DesktopNotifications> desktopNotifications;
    };

    // How the shell makes what it owns; the composition root gives the real makers.
    struct Factories {
        // The application model, made at its first read: the UI lab's model when the lab is on.
        std::function<TavirelModel&(bool uiLab)> model;
        std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
        // Lets the permission guide report Input Monitoring.
        std::function<void()> registerInputMonitoringStatus;
        // Makes the update service and starts its engine.
        std::function<void()> startUpdater;
        // The tour's window controller, which follows the model from then on.
        std::function<std::unique_ptr<QObject>(TavirelModel&)> makeOnboardingController;
        // Makes the UI lab's controller for the lab model, presents it and returns it to be kept.
        std::function<std::unique_ptr<QObject>(TavirelModel&)> presentUILab;
        // The popup's root view on the shell's navigation state, and the statistics window (shown,
        // placed and kept by the shell).
        std::function<QWidget*(TavirelModel&, MenuBarNavigationState&)> makePopoverContent;
        std::function<QWidget*(TavirelModel&)> makeStatsWindow;
    };

    static constexpr const char* logCategory = "StatusItem";
    // Told once when the desktop has no tray to show the icon in.
    static constexpr const char* noTraySummary = "Tavirel is running without a tray icon";
    static constexpr const char* noTrayBody
        = "This desktop has no system tray. Tavirel's gestures keep working; to open its popup, start Tavirel again.";
    static constexpr const char* noTrayConsoleLine
        = "Tavirel found no system tray on this desktop. Its gestures keep working; start Tavirel again to open its popup.";
    static constexpr const char* placeholderWindowTitle = "Tavirel Settings";
    // A tray click this soon after the popup closed by a click elsewhere, or by losing the activation,
    // is the same click seen twice (the tray belongs to another program): it does not open it again.
    static constexpr double reopenGuard = 0.35;

    AppDelegate(Platform platform, Factories factories, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The running delegate, from launch step 1 until it goes.
    static AppDelegate* shared();
    // Set by quit, by an update's allowance and by a started relaunch; never cleared in a run.
    static bool allowsExplicitTermination();
    // Tests only: a run begins with it clear.
    static void clearExplicitTerminationForTesting();

    // The launch sequence.
    void applicationDidFinishLaunching();

    TavirelModel& model();
    StatusItem* statusItem() const { return statusItem_.get(); }
    StatusPopover* statusPopover() const { return statusPopover_; }
    QWidget* statsWindow() const;
    MenuBarNavigationState& menuNavigation() const { return *menuNavigation_; }
    PopoverPageResetCoordinator& popoverPageResetCoordinator();
    bool hasPopoverMonitor() const { return popoverMonitor_ != nullptr; }
    QObject* onboardingController() const { return onboardingController_.get(); }
    QObject* uiLabController() const { return uiLabController_.get(); }

    // The tray icon's click: closes a shown popup, else comes forward (comeForward).
    void toggleStatusPopover();
    // The Statistics window, where it is open on this desktop and not minimised (covered or not),
    // comes forward, raised and active, and the popup stays closed; otherwise the popup opens when
    // allowed. Minimised or on another desktop, the window is reached through the popup's Open.
    void comeForward();
    void presentStatusPopoverIfAllowed();
    // The application became active: permissions may have changed.
    void applicationDidBecomeActive();
    // A second start asked this one to present: on the next turn it comes forward as a tray click
    // does (comeForward). Answers false as the reopen road does.
    bool applicationShouldHandleReopen();
    // The gate: only after an own command (or the session's end) may the process end.
    TerminateReply applicationShouldTerminate() const;
    // A termination request: ends the program (endProgram) when the gate answers now.
    void requestTermination(int exitStatus = 0);
    // SIGTERM, SIGINT, SIGHUP: the program ends as by Quit, with status 0.
    void handleTerminationSignal(int signalNumber);
    // The one end of the program, whatever asked for it (Quit, a relaunch, an update, a signal, the
    // session's end): the statistics are saved, then the main loop ends with `exitStatus`, and from then
    // on a further signal is ignored. The windows go, and the screens' gamma tables are put back, once
    // the main loop has ended (see CompositionRoot and main), never here: this may run
    // inside a window's own event or a dialog's loop. Runs once; later calls do nothing.
    void endProgram(int exitStatus);
    // The session manager's end of session: the statistics are saved, the end is never cancelled, and
    // the quit that follows passes the gate.
    void handleSessionEnd();

    // Commands.
    // The program's own quit; the process ends with `exitStatus` (the UI lab gives 1 after an error).
    static void quit(int exitStatus = 0);
    static void allowTerminationForUpdate();
    static void relaunch();
    static void showStatsWindow();
    static void replayOnboarding();
    static void checkForUpdates();
    // Whether the desktop shows the tray icon; true until the icon is made.
    static bool hasTray();

    // Installed on the application: a quit asked of it from outside the program's own commands meets
    // the gate and is refused while the gate is shut.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The popup painted its first frame after a presentation (uptime of the paint).
    void popoverFirstPainted(double uptime);

private:
    void configureStatusItem();
    void reportMissingTray();
    // A desktop notification; `whenNotShown` (the console line, say) runs where no service takes it.
    void notifyDesktop(const QString& summary, const QString& body, std::function<void()> whenNotShown);
    void updateStatusItemAppearance(bool isEnabled);
    StatusPopover* makeStatusPopover();
    void popoverDidClose();
    void closePopover();
    void handleOutsideClick();
    void presentStatsWindow();
    // The Statistics window is shown on the current desktop and not minimised, whether or not other
    // windows cover it.
    bool statsWindowVisible() const;
    void closePlaceholderWindows();

    Platform platform_;
    Factories factories_;
    TavirelModel* model_ = nullptr;
    std::unique_ptr<StatusItem> statusItem_;
    QPointer<StatusPopover> statusPopover_;
    InputMonitors::MonitorToken popoverMonitor_;
    QPointer<QWidget> statsWindow_;
    std::unique_ptr<QObject> onboardingController_;
    std::unique_ptr<QObject> uiLabController_;
    std::optional<bool> shownEnabled_;
    std::unique_ptr<MenuBarNavigationState> menuNavigation_;
    std::unique_ptr<PopoverPageResetCoordinator> popoverPageResetCoordinator_;
    double lastAwayClose_;
    bool sessionEnding_ = false;
    bool ending_ = false;
    bool noTrayReported_ = false;
};

} // namespace tavirel
