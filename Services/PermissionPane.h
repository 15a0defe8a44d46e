#pragma once

#include "Platform/Session/PrivacyAccess.h"

#include <string_view>

namespace tavirel {

// The privacy pane a permission hand-off guides the user through.
using PermissionPane = PrivacyPane;

// The pane's name in log lines: its case name.
constexpr std::string_view rawName(PermissionPane pane)
{
    return pane == PermissionPane::accessibility ? "accessibility" : "inputMonitoring";
}

} // namespace tavirel
