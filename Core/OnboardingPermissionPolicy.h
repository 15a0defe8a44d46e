#pragma once

#include "Core/ThreeFingerGestureAction.h"

namespace tavirel {

// Which permissions a three-finger action needs before the user can try it: Input Monitoring for
// every action (the touchpad must be read), Accessibility for those that post keys or the media key.
class OnboardingPermissionPolicy {
public:
    OnboardingPermissionPolicy() = delete;

    static constexpr bool requiresAccessibility(ThreeFingerAction action)
    {
        const auto borrowed = zeriAction(action);
        return borrowed ? tavirel::requiresAccessibility(*borrowed) : isMedia(action);
    }

    static constexpr bool isReady(bool inputMonitoringGranted, bool accessibilityGranted, ThreeFingerAction action)
    {
        if (!inputMonitoringGranted)
            return false;
        return !requiresAccessibility(action) || accessibilityGranted;
    }
};

} // namespace tavirel
