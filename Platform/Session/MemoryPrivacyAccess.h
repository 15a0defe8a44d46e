#pragma once

#include "Platform/Session/PrivacyAccess.h"

namespace tavirel {

// For tests and the UI lab: answers what it is told and records the rest.
class MemoryPrivacyAccess final : public PrivacyAccess {
public:
    bool isAccessibilityTrusted() override { return accessibilityTrusted; }
    bool isInputMonitoringTrusted() override { return inputMonitoringTrusted; }
    TouchpadAccess touchpadAccess() override
    {
        return inputMonitoringTrusted ? TouchpadAccess::readable : touchpadWithoutAccess;
    }
    bool requestAccessibility(bool prompt) override
    {
        accessibilityRequests.push_back(prompt);
        return accessibilityTrusted;
    }
    bool requestInputMonitoring() override
    {
        ++inputMonitoringRequests;
        return inputMonitoringTrusted;
    }
    bool openSettingsAddress(const QUrl& address) override
    {
        openedAddresses.push_back(address);
        return paneForAddress(address).has_value();
    }

    bool accessibilityTrusted = false;
    bool inputMonitoringTrusted = false;
    // What stands in the way while Input Monitoring is not held.
    TouchpadAccess touchpadWithoutAccess = TouchpadAccess::unreadable;
    std::vector<bool> accessibilityRequests;
    int inputMonitoringRequests = 0;
    std::vector<QUrl> openedAddresses;
};

} // namespace tavirel
