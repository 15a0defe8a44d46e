#pragma once

#include "Platform/Session/PrivacyAccess.h"

#include <QString>

#include <memory>

namespace tavirel {

// The two privacy permissions the program needs: answers, requests and their settings panes. No
// state of its own beyond the platform layer it asks; nothing is reported. Main thread.
class PermissionService final {
public:
    PermissionService() = delete;

    static bool isAccessibilityTrusted();
    static bool isInputMonitoringTrusted();
    // Asks with the system's prompt on; the answer is dropped (callers re-read the state).
    static void requestAccessibilityPermission();
    static void requestInputMonitoringPermission();
    static void openInputMonitoringSettings();
    static void openAccessibilitySettings();
    // The Input Monitoring pane, not a general privacy page.
    static void openPrivacySettings();

    // The same operations on a given layer, for owners that hold their own (the application model).
    static bool isAccessibilityTrusted(PrivacyAccess& access);
    static bool isInputMonitoringTrusted(PrivacyAccess& access);
    static void requestAccessibilityPermission(PrivacyAccess& access);
    static void requestInputMonitoringPermission(PrivacyAccess& access);
    static void openInputMonitoringSettings(PrivacyAccess& access);
    static void openPrivacySettings(PrivacyAccess& access);

    // The layer every operation without one asks; the system's unless replaced (tests, the UI lab).
    static std::shared_ptr<PrivacyAccess> privacyAccess();
    static void setPrivacyAccess(std::shared_ptr<PrivacyAccess> access);

private:
    static void openPrivacyURL(PrivacyAccess& access, const QString& address);
};

} // namespace tavirel
