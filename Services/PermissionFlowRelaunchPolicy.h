#pragma once

#include "Services/PermissionFlowRelaunchReason.h"
#include "Services/PermissionPane.h"

#include <optional>

namespace tavirel {

namespace PermissionFlowRelaunchPolicy {

// Only a Touchpad Access grant can ask for a relaunch, and only where the raw touchpad input does not
// start by itself once the touchpad can be read (the coordinator asks the model). Key Control needs
// none: the key sender looks for XTest and /dev/uinput again at each use until it finds one, so a
// grant works in the running process. Nothing is asked for without a grant seen.
constexpr std::optional<PermissionFlowRelaunchReason> reason(PermissionPane pane, bool granted)
{
    if (granted && pane == PermissionPane::inputMonitoring)
        return PermissionFlowRelaunchReason::confirmedGrant;
    return std::nullopt;
}

} // namespace PermissionFlowRelaunchPolicy

} // namespace tavirel
