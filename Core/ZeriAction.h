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
    // The built-in shortcut as shortcut text; empty when the action has none. Tab switching and
    // history use the chords Linux browsers and file managers share (Ctrl+PageUp/PageDown,
    // Alt+Left/Right).
    std::string_view shortcutText;
    bool requiresAccessibility;
};
inline constexpr std::array<ZeriActionRow, 15> zeriActionRows { {
    { "none", "None", "minus.circle", "", false },
    { "arrowLeft", "Arrow Left", "arrow.left", "left", true },
    { "arrowRight", "Arrow Right", "arrow.right", "right", true },
    { "arrowUp", "Arrow Up", "arrow.up", "up", true },
    { "arrowDown", "Arrow Down", "arrow.down", "down", true },
    { "pageUp", "Page Up", "arrow.up", "pageup", true },
    { "pageDown", "Page Down", "arrow.down", "pagedown", true },
    { "previousTab", "Previous Tab", "arrow.left", "ctrl+pageup", true },
    { "nextTab", "Next Tab", "arrow.right", "ctrl+pagedown", true },
    { "browserBack", "Back", "arrow.left", "alt+left", true },
    { "browserForward", "Forward", "arrow.right", "alt+right", true },
    { "lockComputer", "Lock Computer", "lock.fill", "", false },
    { "volumeDown", "Volume Down", "speaker.minus.fill", "volumedown", true },
    { "volumeUp", "Volume Up", "speaker.plus.fill", "volumeup", true },
    { "customShortcut", "Custom Shortcut", "keyboard", "", true },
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
