#include "Services/PermissionFlowCoordinator.h"

#include "Platform/Log/Log.h"
#include "Platform/Session/PrivacyAccess.h"
#include "Platform/Session/PrivacyGuide.h"
#include "Services/PermissionFlowRelaunchPolicy.h"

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
    // A hand-off already open is simply replaced; its panel makes way for the new one (or, asked for
    // the same pane, comes to the front).
    pane_ = pane;
    sawSettingsFrontmost_ = false;
    lastSettingsFrontmost_.reset();
    guide_.authorize(pane, sourceFrameInScreen);
    startMonitoring();
}

void PermissionFlowCoordinator::cancel()
{
    guide_.closePanel();
    stopMonitoring();
    pane_.reset();
    sawSettingsFrontmost_ = false;
    lastSettingsFrontmost_.reset();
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
    if (guide_.isGranted(*pane_)) {
        Log::info(logCategory, QStringLiteral("Permission %1 granted — closing flow").arg(QLatin1String(rawName(*pane_).data())));
        finish(true);
        return;
    }
    const double now = scheduler_.uptime().now();
    if (guide_.isPanelFrontmost()) {
        sawSettingsFrontmost_ = true;
        lastSettingsFrontmost_ = now;
        return;
    }
    if (!sawSettingsFrontmost_)
        return; // the guide has not been in front yet: the hand-off stays open, without a time limit
    const bool graceElapsed = !lastSettingsFrontmost_ || now - *lastSettingsFrontmost_ > dismissGrace;
    const bool closed = !guide_.isPanelOpen();
    if (graceElapsed || closed) {
        Log::info(logCategory, QStringLiteral("Settings dismissed — closing flow"));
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
    if (!finished)
        return;
    if (const auto reason = PermissionFlowRelaunchPolicy::reason(*finished, granted, sawSettingsFrontmost_))
        requestRelaunch(*finished, *reason);
}

void PermissionFlowCoordinator::requestRelaunch(PermissionPane pane, PermissionFlowRelaunchReason reason)
{
    if (pane == PermissionPane::inputMonitoring && hooks_.rawTrackpadReady())
        return; // raw touchpad input already works without a restart
    if (hooks_.showOnboarding()) {
        onboardingRelaunchPending_ = true;
        hooks_.relaunch();
        return;
    }
    promptRelaunch(pane, reason);
}

void PermissionFlowCoordinator::promptRelaunch(PermissionPane pane, PermissionFlowRelaunchReason reason)
{
    hooks_.activateApplication();
    if (!hooks_.runRelaunchAlert(relaunchPrompt(pane, reason)))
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

PermissionFlowRelaunchPrompt PermissionFlowCoordinator::relaunchPrompt(PermissionPane pane, PermissionFlowRelaunchReason reason)
{
    const QStringList buttons { QStringLiteral("Restart Now"), QStringLiteral("Later") };
    if (reason == PermissionFlowRelaunchReason::confirmedGrant) {
        return { QStringLiteral("Restart Tavirel"),
            permissionName(pane) + QStringLiteral(" is now granted. Restart Tavirel so the change takes effect."), buttons };
    }
    const QString name = PrivacyAccess::title(PermissionPane::accessibility);
    return { QStringLiteral("Finish %1 Setup").arg(name),
        QStringLiteral("If you ran the commands for %1, restart Tavirel so the change takes effect. If you closed "
                       "the permission help without running them, choose Later.")
            .arg(name),
        buttons };
}

} // namespace tavirel
