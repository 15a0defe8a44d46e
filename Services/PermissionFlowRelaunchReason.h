#pragma once

namespace tavirel {

// Why a finished hand-off asks for a relaunch.
enum class PermissionFlowRelaunchReason {
    confirmedGrant, // the permission was seen granted
};

} // namespace tavirel
