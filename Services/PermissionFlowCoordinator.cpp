#include "Services/PermissionFlowCoordinator.h"

#include "Platform/Log/Log.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Session/PrivacyGuide.h"

#include <QPointer>

namespace tavirel {

PermissionFlowCoordinator::PermissionFlowCoordinator(PrivacyGuide& guide, Scheduler& scheduler, Hooks hooks, QObject* parent)
    : QObject(parent)
    , guide_(guide)
    , scheduler_(scheduler)
    , hooks_(std::move(hooks))
{
}

PermissionFlowCoordinator::~PermissionFlowCoordinator() = default;

void PermissionFlowCoordinator::start(PermissionPane pane, const QRectF& sourceFrameInScreen)
{
    // A hand-off already open is simply replaced: this one is followed now. Its panel stays open (one
    // panel per permission); asked for the same permission, the open panel comes to the front.
    pane_ = pane;
    guide_.authorize(pane, sourceFrameInScreen);
    startMonitoring();
}

void PermissionFlowCoordinator::cancel()
{
    guide_.closePanel();
    stopMonitoring();
    pane_.reset();
}

bool PermissionFlowCoordinator::consumeOnboardingRelaunch()
{
    const bool pending = onboardingRelaunchPending_;
    onboardingRelaunchPending_ = false;
    return pending;
}

void PermissionFlowCoordinator::startMonitoring()
{
    monitorTimer_.reset();
    QPointer<PermissionFlowCoordinator> weak(this);
    Scheduler* scheduler = &scheduler_;
    monitorTimer_ = scheduler_.every(pollInterval, pollTolerance, [weak, scheduler] {
        if (!weak)
            return;
        scheduler->nextTurn([weak] {
            if (weak)
                weak->tick();
        });
    });
}

void PermissionFlowCoordinator::stopMonitoring()
{
    monitorTimer_.reset();
}

void PermissionFlowCoordinator::tick()
{
    if (!pane_) {
        stopMonitoring();
        return;
    }
    // The permission is read afresh at every poll, whatever window is in front: the panel's commands
    // are run in a terminal, so the panel left for another window is the grant under way, not a sign
    // that the person is done.
    if (guide_.isGranted(*pane_)) {
        Log::info(logCategory, QStringLiteral("Permission %1 granted — closing flow").arg(QLatin1String(rawName(*pane_).data())));
        finish(true);
        return;
    }
    if (!guide_.isPanelOpen()) {
        Log::info(logCategory, QStringLiteral("Permission help closed — ending flow"));
        finish(false);
    }
}

void PermissionFlowCoordinator::finish(bool granted)
{
    guide_.closePanel();
    stopMonitoring();
    const std::optional<PermissionPane> finished = pane_;
    pane_.reset();
    hooks_.refreshPermissions();
    // Only a Touchpad Access grant seen can ask for a relaunch, and only where the raw touchpad input
    // does not start by itself once the touchpad can be read. Key Control needs none: the key sender
    // looks for XTest and /dev/uinput again at each use until it finds one, so a grant works in the
    // running process.
    if (granted && finished == PermissionPane::inputMonitoring && !hooks_.rawTrackpadReady())
        requestRelaunch(*finished);
}

void PermissionFlowCoordinator::requestRelaunch(PermissionPane pane)
{
    if (hooks_.showOnboarding()) {
        onboardingRelaunchPending_ = true;
        hooks_.relaunch();
        return;
    }
    promptRelaunch(pane);
}

void PermissionFlowCoordinator::promptRelaunch(PermissionPane pane)
{
    hooks_.activateApplication();
    if (!hooks_.runRelaunchAlert(relaunchPrompt(pane)))
        return;
    Log::info(logCategory, QStringLiteral("User chose to relaunch after granting %1").arg(QLatin1String(rawName(pane).data())));
    hooks_.relaunch();
}

QString PermissionFlowCoordinator::permissionName(PermissionPane pane)
{
    switch (pane) {
    case PermissionPane::accessibility:
    case PermissionPane::inputMonitoring:
        return PrivacyAccess::title(pane);
    }
    return QStringLiteral("The permission");
}

PermissionFlowRelaunchPrompt PermissionFlowCoordinator::relaunchPrompt(PermissionPane pane)
{
    return { QStringLiteral("Restart Tavirel"),
        permissionName(pane) + QStringLiteral(" is now granted. Restart Tavirel so the change takes effect."),
        { QStringLiteral("Restart Now"), QStringLiteral("Later") } };
}

} // namespace tavirel
