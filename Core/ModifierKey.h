#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavirel {

// The key that, held during a rotation, moves it to the modifier target. The cases keep the stored
// names earlier builds wrote, so a settings file reads back as the same key; what each stands for on
// a PC keyboard is its title: `control` is Ctrl, `option` Alt, `command` the Super key.
enum class ModifierKey { shift, control, option, command };

template <>
constexpr auto allCases<ModifierKey>()
{
    return std::array { ModifierKey::shift, ModifierKey::control, ModifierKey::option, ModifierKey::command };
}

namespace detail {
struct ModifierKeyRow {
    std::string_view storedName;
    std::string_view title;
};
inline constexpr std::array<ModifierKeyRow, 4> modifierKeyRows { {
    { "shift", "Shift" },
    { "control", "Ctrl" },
    { "option", "Alt" },
    { "command", "Super" },
} };
} // namespace detail

constexpr std::string_view storedName(ModifierKey key)
{
    return detail::modifierKeyRows[static_cast<size_t>(key)].storedName;
}
// The name printed on the key of a PC keyboard.
constexpr std::string_view title(ModifierKey key)
{
    return detail::modifierKeyRows[static_cast<size_t>(key)].title;
}
// What menus and pickers show for the key. PC keys carry their names rather than glyphs, so this is
// the title alone: "Alt".
std::string displayLabel(ModifierKey key);

std::optional<ModifierKey> modifierKeyFromStoredName(std::string_view name);

} // namespace tavirel
