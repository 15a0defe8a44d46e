#pragma once

namespace tavirel {

// Why a finished hand-off asks for a relaunch.
enum class PermissionFlowRelaunchReason {
    confirmedGrant,                  // the pane reported the permission as granted
    possibleStaleAccessibilityGrant, // an Accessibility hand-off ended after the guide had been in front, without a grant
};

} // namespace tavirel
