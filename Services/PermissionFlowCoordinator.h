#pragma once

#include "Platform/Time/Scheduler.h"
#include "Services/PermissionFlowCoordinating.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tavirel {

class PrivacyGuide;

// The restart question a finished hand-off may ask: a message, an explanation and two answers, the
// first of which restarts.
struct PermissionFlowRelaunchPrompt {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    bool operator==(const PermissionFlowRelaunchPrompt&) const = default;
};

// Guides the user through one privacy permission at a time: opens the guide's help panel and reads
// the permission again every 0.4 s for as long as the panel is open, wherever the focus goes (its
// commands are typed in a terminal). The hand-off ends when the permission is seen held, which closes
// the panel, or when the person closes the panel; the model then reads the permissions again, and
// only a grant seen that this process cannot use without a restart asks for one: during the tour the
// relaunch happens at once, otherwise the user chooses in an alert, shown once the panel is gone.
// Main thread only.
class PermissionFlowCoordinator final : public QObject, public PermissionFlowCoordinating {
    Q_OBJECT

public:
    // What the coordinator asks of the application around it. Each hook must be set.
    struct Hooks {
        std::function<void()> refreshPermissions; // the model reads both permissions again
        std::function<bool()> rawTrackpadReady;   // the model's raw touchpad input works
        std::function<bool()> showOnboarding;     // the tour shows
        std::function<void()> relaunch;           // the shell's relaunch command
        std::function<void()> activateApplication;
        // Shows the prompt modally; true when the user chose its first button.
        std::function<bool(const PermissionFlowRelaunchPrompt&)> runRelaunchAlert;
    };

    static constexpr double pollInterval = 0.4;
    static constexpr double pollTolerance = 0.1;
    static constexpr const char* logCategory = "PermissionFlow";

    PermissionFlowCoordinator(PrivacyGuide& guide, Scheduler& scheduler, Hooks hooks, QObject* parent = nullptr);
    ~PermissionFlowCoordinator() override;

    void start(PermissionPane pane, const QRectF& sourceFrameInScreen) override;
    void cancel() override;
    // Whether a relaunch was requested while the tour showed; clears that note.
    bool consumeOnboardingRelaunch();

    // The open hand-off's pane.
    std::optional<PermissionPane> pane() const { return pane_; }
    bool isMonitoring() const { return monitorTimer_ != nullptr; }

    static QString permissionName(PermissionPane pane);
    static PermissionFlowRelaunchPrompt relaunchPrompt(PermissionPane pane);

private:
    void startMonitoring();
    void stopMonitoring();
    void tick();
    void finish(bool granted);
    void requestRelaunch(PermissionPane pane);
    void promptRelaunch(PermissionPane pane);

    PrivacyGuide& guide_;
    Scheduler& scheduler_;
    Hooks hooks_;
    std::optional<PermissionPane> pane_;
    ScheduledToken monitorTimer_;
    bool onboardingRelaunchPending_ = false;
};

} // namespace tavirel
