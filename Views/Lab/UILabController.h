#pragma once

#include "Platform/Clipboard/MemoryClipboard.h"
#include "Platform/Time/Scheduler.h"
#include "Views/Lab/UILabCommands.h"
#include "Views/Lab/UILabPermissionFlow.h"
#include "Views/Lab/UILabPlan.h"
#include "Views/Lab/UILabWindow.h"
#include "Views/Onboarding/OnboardingPictures.h"
#include "Views/Onboarding/OnboardingPresentationState.h"
#include "Views/Popover/MenuBarContentView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace tavirel {

class AppKitMenuViewController;
class AppearancePreferences;
class Clock;
class Defaults;
class HapticFeedbackPerforming;
class NotificationCenter;
class TavirelModel;
class UpdaterService;

// The developer UI lab: one window showing one surface of the program (a tour step, the HUD
// preview, the native-controls mock-up or the popover) on the lab's private copy of everything,
// then the smoke test, or the target playback and a PNG snapshot. The smoke test and the snapshot
// end the program with one result line, and so does closing the window. Main thread only.
class UILabController final : public QObject {
    Q_OBJECT

public:
    // Everything the lab works on, made by the composition root: the lab model (in-memory services),
    // the scheduler of its delayed work, the lab's private settings suite (for its update service and
    // its glass preference; empty at every start), the calendar of the popover's statistics page, what
    // the tour listens to and plays (the lab model's notification center, quiet haptics) and where its
    // pictures lie, the shell's commands and the two output streams. `exportFolder` is the lab's own
    // temporary folder, where the popover's statistics export goes without a dialog; empty: the
    // popover reports that export is not available.
    struct Dependencies {
        TavirelModel* model = nullptr;
        Scheduler* scheduler = nullptr;
        Defaults* suite = nullptr;
        const Clock* calendar = nullptr;
        NotificationCenter* notifications = nullptr;
        HapticFeedbackPerforming* haptics = nullptr;
        OnboardingPictures pictures;
        UILabCommands commands;
        std::ostream* out = nullptr;
        std::ostream* err = nullptr;
        QString exportFolder;
    };

    static constexpr const char* updaterSuiteName = "com.kestrune.tavirel.ui-lab-updater";

    // The result lines, each written with one line break; the program quits right after each.
    static constexpr const char* smokeTestPassedLine = "UI Lab smoke test passed";
    static constexpr const char* smokeTestFailedLine = "UI Lab smoke test failed";
    static constexpr const char* snapshotLinePrefix = "UI Lab snapshot: ";
    static constexpr const char* missingContentLine = "UI Lab: missing window content";
    static constexpr const char* emptySnapshotPathLine = "UI Lab: snapshot path is empty";
    static constexpr const char* bitmapFailedLine = "UI Lab: bitmap allocation failed";
    static constexpr const char* encodingFailedLine = "UI Lab: PNG encoding failed";
    static constexpr const char* errorLinePrefix = "UI Lab: ";

    explicit UILabController(Dependencies dependencies, QObject* parent = nullptr);
    ~UILabController() override;

    // Applies the three-finger overrides, opens the window with the chosen surface and starts the
    // configured run. Called once; later calls do nothing.
    void present();

    // The popover's root view for the lab, on its own navigation state at the page the switches name,
    // with the lab's update service and glass preference and the glass override.
    static QWidget* makeMenuHostingController(TavirelModel& model, UpdaterService& updater,
                                              AppearancePreferences& appearance, std::optional<bool> liquidGlassOverride,
                                              MenuBarContentView::Environment environment);

    // The window is closing: the program ends.
    void windowWillClose();

    // For tests and diagnostics.
    const UILabPlan& plan() const { return plan_; }
    UILabWindow* window() const { return window_.data(); }
    UpdaterService& updater() const { return *updater_; }
    AppearancePreferences& appearance() const { return *appearance_; }
    OnboardingPresentationState& onboardingPresentation() { return onboardingPresentation_; }
    AppKitMenuViewController* mockup() const { return mockup_.get(); }
    const MemoryClipboard& clipboard() const { return clipboard_; }

private:
    QWidget* makeContent();
    StatisticsDataActions::Operations statisticsOperations();
    void runSmokeTest();
    void runTargetPlayback();
    void exportSnapshot(const std::string& path);
    void succeed(const std::string& line);
    void fail(const std::string& line);
    void quit(int status);

    Dependencies dependencies_;
    TavirelModel& model_;
    Scheduler& scheduler_;
    std::unique_ptr<AppearancePreferences> appearance_;
    std::unique_ptr<UpdaterService> updater_;
    std::unique_ptr<AppKitMenuViewController> mockup_;
    UILabPermissionFlow permissionFlow_;
    // The share image lands here, never on the desktop's clipboard.
    MemoryClipboard clipboard_;
    OnboardingPresentationState onboardingPresentation_;
    UILabPlan plan_;
    QPointer<UILabWindow> window_;
    std::vector<ScheduledToken> pending_;
    bool presented_ = false;
    bool finished_ = false;
};

} // namespace tavirel
