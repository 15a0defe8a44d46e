#include "Services/PermissionService.h"

#include <QUrl>

namespace tavirel {

namespace {

std::shared_ptr<PrivacyAccess>& installedAccess()
{
    static std::shared_ptr<PrivacyAccess> access;
    return access;
}

} // namespace

std::shared_ptr<PrivacyAccess> PermissionService::privacyAccess()
{
    auto& access = installedAccess();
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
    return privacyAccess()->isAccessibilityTrusted();
}

bool PermissionService::isInputMonitoringTrusted()
{
    return privacyAccess()->isInputMonitoringTrusted();
}

void PermissionService::requestAccessibilityPermission()
{
    privacyAccess()->requestAccessibility(true);
}

void PermissionService::requestInputMonitoringPermission()
{
    privacyAccess()->requestInputMonitoring();
}

void PermissionService::openInputMonitoringSettings()
{
    openPrivacyURL(QString::fromLatin1(PrivacyAccess::inputMonitoringAddress));
}

void PermissionService::openAccessibilitySettings()
{
    openPrivacyURL(QString::fromLatin1(PrivacyAccess::accessibilityAddress));
}

void PermissionService::openPrivacySettings()
{
    openInputMonitoringSettings();
}

void PermissionService::openPrivacyURL(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return;
    privacyAccess()->openSettingsAddress(url);
}

} // namespace tavirel
