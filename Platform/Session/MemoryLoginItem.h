#pragma once

#include "Platform/Session/LoginItem.h"

namespace tavirel {

// For tests and the UI lab: never touches the user's session.
class MemoryLoginItem final : public LoginItem {
public:
    void registerItem() override;
    void unregisterItem() override;
    std::optional<bool> isRegistered() const override { return unknown ? std::nullopt : std::optional<bool>(registered); }
    std::optional<LoginItemError> unreadable(bool) const override { return unknown; }

    bool registered = false;
    std::optional<LoginItemError> unknown; // while set, whether it is registered cannot be told, and why
    std::optional<LoginItemError> failure; // thrown by the next calls while set
    int calls = 0;
};

} // namespace tavirel
