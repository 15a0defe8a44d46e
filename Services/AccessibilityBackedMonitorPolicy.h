#pragma once

namespace tavirel::AccessibilityBackedMonitorPolicy {

// The click tap and the session-wide key-down monitor start exactly while the process is trusted
// for Accessibility.
constexpr bool shouldStart(bool isAccessibilityTrusted)
{
    return isAccessibilityTrusted;
}

} // namespace tavirel::AccessibilityBackedMonitorPolicy
