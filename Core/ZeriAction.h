#pragma once

#include "Core/KeyboardShortcutSpec.h"
#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// The action one step of rotation fires when the target is `actions`.
enum class ZeriAction {
    none,
    arrowLeft,
    arrowRight,
    arrowUp,
    arrowDown,
    pageUp,
    pageDown,
    previousTab,
    nextTab,
    browserBack,
    browserForward,
    lockComputer,
    volumeDown,
    volumeUp,
    customShortcut,
};

template <>
constexpr auto allCases<ZeriAction>()
{
    return std::array { ZeriAction::none, ZeriAction::arrowLeft, ZeriAction::arrowRight, ZeriAction::arrowUp,
        ZeriAction::arrowDown, ZeriAction::pageUp, ZeriAction::pageDown, ZeriAction::previousTab,
        ZeriAction::nextTab, ZeriAction::browserBack, ZeriAction::browserForward, ZeriAction::lockComputer,
        ZeriAction::volumeDown, ZeriAction::volumeUp, ZeriAction::customShortcut };
}

namespace detail {
struct ZeriActionRow {
    std::string_view storedName;
    std::string_view title;
    std::string_view systemImageName;
    // Empty when the action has no built-in shortcut.
    std::string_view shortcutKey;
    bool command;
    bool shift;
    bool requiresAccessibility;
};
inline constexpr std::array<ZeriActionRow, 15> zeriActionRows { {
    { "none", "None", "minus.circle", "", false, false, false },
    { "arrowLeft", "Arrow Left", "arrow.left", "left", false, false, true },
    { "arrowRight", "Arrow Right", "arrow.right", "right", false, false, true },
    { "arrowUp", "Arrow Up", "arrow.up", "up", false, false, true },
    { "arrowDown", "Arrow Down", "arrow.down", "down", false, false, true },
    { "pageUp", "Page Up", "arrow.up", "pageup", false, false, true },
    { "pageDown", "Page Down", "arrow.down", "pagedown", false, false, true },
    { "previousTab", "Previous Tab", "arrow.left", "[", true, true, true },
    { "nextTab", "Next Tab", "arrow.right", "]", true, true, true },
    { "browserBack", "Back", "arrow.left", "[", true, false, true },
    { "browserForward", "Forward", "arrow.right", "]", true, false, true },
    { "lockComputer", "Lock Computer", "lock.fill", "", false, false, false },
    { "volumeDown", "Volume Down", "speaker.minus.fill", "volumedown", false, false, true },
    { "volumeUp", "Volume Up", "speaker.plus.fill", "volumeup", false, false, true },
    { "customShortcut", "Custom Shortcut", "keyboard", "", false, false, true },
} };
} // namespace detail

constexpr std::string_view storedName(ZeriAction action)
{
    return detail::zeriActionRows[static_cast<size_t>(action)].storedName;
}
constexpr std::string_view title(ZeriAction action)
{
    return detail::zeriActionRows[static_cast<size_t>(action)].title;
}
constexpr std::string_view systemImageName(ZeriAction action)
{
    return detail::zeriActionRows[static_cast<size_t>(action)].systemImageName;
}
// False only for the actions that post no synthesised key (`none`, `lockComputer`).
constexpr bool requiresAccessibility(ZeriAction action)
{
    return detail::zeriActionRows[static_cast<size_t>(action)].requiresAccessibility;
}

// The built-in shortcut; nothing for `none`, `lockComputer` and `customShortcut`, whose key service
// path does nothing, locks the screen, or parses the user's own text.
std::optional<KeyboardShortcutSpec> shortcut(ZeriAction action);

std::optional<ZeriAction> zeriActionFromStoredName(std::string_view name);

} // namespace tavirel
