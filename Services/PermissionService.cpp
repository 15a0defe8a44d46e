/*
 * Answers, requests and settings-pane openings for the two privacy permissions, each passed to a
 * PrivacyAccess layer. The forms without an argument ask the process-wide layer from
 * privacyAccess(), and the overloads taking a layer do the same work on the caller's own. Holds no
 * state besides that one shared slot.
 */
#include "Services/PermissionService.h"

#include <QUrl>

namespace tavirel {

namespace {

// A function-local static, so the slot exists from the first call on; privacyAccess() and
// setPrivacyAccess() both write through this reference.
std::shared_ptr<PrivacyAccess>& installedAccess()
{
    static std::shared_ptr<PrivacyAccess> access;
    return access;
}

} // namespace

std::shared_ptr<PrivacyAccess> PermissionService::privacyAccess()
{
    auto& access = installedAccess();
    // An empty slot, at first use or after setPrivacyAccess(nullptr), is filled with the system
    // layer, which then stays until replaced.
    if (!access)
        access = PrivacyAccess::system();
    return access;
}

void PermissionService::setPrivacyAccess(std::shared_ptr<PrivacyAccess> access)
{
    installedAccess() = std::move(access);
}

bool PermissionService::isAccessibilityTrusted()
{
    return isAccessibilityTrusted(*privacyAccess());
}

bool PermissionService::isInputMonitoringTrusted()
{
    return isInputMonitoringTrusted(*privacyAccess());
}

void PermissionService::requestAccessibilityPermission()
{
    requestAccessibilityPermission(*privacyAccess());
}

void PermissionService::requestInputMonitoringPermission()
{
    requestInputMonitoringPermission(*privacyAccess());
}

void PermissionService::openInputMonitoringSettings()
{
    openInputMonitoringSettings(*privacyAccess());
}

void PermissionService::openAccessibilitySettings()
{
    openPrivacyURL(*privacyAccess(), QString::fromLatin1(PrivacyAccess::accessibilityAddress));
}

void PermissionService::openPrivacySettings()
{
    openPrivacySettings(*privacyAccess());
}

bool PermissionService::isAccessibilityTrusted(PrivacyAccess& access)
{
    return access.isAccessibilityTrusted();
}

bool PermissionService::isInputMonitoringTrusted(PrivacyAccess& access)
{
    return access.isInputMonitoringTrusted();
}

void PermissionService::requestAccessibilityPermission(PrivacyAccess& access)
{
    access.requestAccessibility(true);
}

void PermissionService::requestInputMonitoringPermission(PrivacyAccess& access)
{
    access.requestInputMonitoring();
}

void PermissionService::openInputMonitoringSettings(PrivacyAccess& access)
{
    openPrivacyURL(access, QString::fromLatin1(PrivacyAccess::inputMonitoringAddress));
}

void PermissionService::openPrivacySettings(PrivacyAccess& access)
{
    openInputMonitoringSettings(access);
}

void PermissionService::openPrivacyURL(PrivacyAccess& access, const QString& address)
{
    // The address is parsed strictly; one that fails to parse opens nothing and reports nothing.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return;
    access.openSettingsAddress(url);
}

} // namespace tavirel
