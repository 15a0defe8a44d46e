#pragma once

#include "Services/PermissionFlowRelaunchReason.h"
#include "Services/PermissionPane.h"

#include <optional>

namespace tavirel {

namespace PermissionFlowRelaunchPolicy {

// A grant asks for a relaunch; so does an Accessibility hand-off that saw the guide in front, since
// a grant made there may not be visible to the running process yet.
constexpr std::optional<PermissionFlowRelaunchReason> reason(PermissionPane pane, bool granted, bool sawSettingsFrontmost)
{
    if (granted)
        return PermissionFlowRelaunchReason::confirmedGrant;
    if (pane == PermissionPane::accessibility && sawSettingsFrontmost)
        return PermissionFlowRelaunchReason::possibleStaleAccessibilityGrant;
    return std::nullopt;
}

} // namespace PermissionFlowRelaunchPolicy

} // namespace tavirel
