#pragma once

#include "App/AppDelegate.h"

#include <QObject>

#include <memory>

class QApplication;

namespace tavirel {

class BrightnessService;
class Clipboard;
class HapticFeedbackPerforming;
class LinuxPrivacyGuide;
class PermissionFlowCoordinator;
class PrivacyAccess;
class QtProcessLauncher;
class SystemScreens;
class TerminationSignals;

// The one place that builds the real Linux machine: settings on disk, the sound server, the backlight,
// the touchpads, the X input monitors, the tray, the help panels, the update engine. It hands each to
// the parts that use it, makes the shell, and ties the desktop's requests (a second start, the session's
// end, termination signals, activation) to it.
class CompositionRoot final : public QObject {
    Q_OBJECT

public:
    explicit CompositionRoot(QApplication& application);
    ~CompositionRoot() override;

    AppDelegate& delegate() const { return *delegate_; }
    PermissionFlowCoordinator& permissionFlow() const { return *permissionFlow_; }

    // The program as a login item and a relaunch start it: through the install's `current` link when it
    // runs from a versioned install.
    static QString launcherPath();

    // At the end of the program, whatever ended it: the screens dimmed through gamma come back.
    void endSoftwareDimming();

private:
    TavirelModel& makeModel(bool uiLab);
    void installUpdaterFactory();

    std::shared_ptr<PrivacyAccess> privacy_;
    std::unique_ptr<LinuxPrivacyGuide> guide_;
    std::unique_ptr<PermissionFlowCoordinator> permissionFlow_;
    std::unique_ptr<QtProcessLauncher> launcher_;
    std::unique_ptr<SystemScreens> screens_;
    std::unique_ptr<HapticFeedbackPerforming> tourHaptics_;
    std::unique_ptr<Clipboard> clipboard_;
    std::unique_ptr<TavirelModel> model_;
    std::shared_ptr<BrightnessService> brightness_;
    std::unique_ptr<AppDelegate> delegate_;
    std::unique_ptr<TerminationSignals> signals_;
};

} // namespace tavirel
