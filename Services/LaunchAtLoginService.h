#pragma once

#include "Platform/Session/LoginItem.h"

#include <memory>

namespace tavirel {

// Registers or unregisters the application as a login item. A failure is thrown unchanged
// (LoginItemError); the current registration is never read first. Main thread.
class LaunchAtLoginService final {
public:
    LaunchAtLoginService() = delete;

    static void setEnabled(bool enabled);
    // The same on a given login item, for owners that hold their own (the application model).
    static void setEnabled(LoginItem& item, bool enabled);

    // The login item every call uses; the application's own unless replaced (tests, the UI lab).
    static std::shared_ptr<LoginItem> loginItem();
    static void setLoginItem(std::shared_ptr<LoginItem> item);
};

} // namespace tavirel
