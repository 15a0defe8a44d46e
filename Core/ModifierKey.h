#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavirel {

// The key that, held during a rotation, moves it to the modifier target, named after the key of a PC
// keyboard. The stored names stay those that earlier builds wrote ("control" for Ctrl, "option" for Alt,
// "command" for Super), so a settings file reads back as the same key.
enum class ModifierKey { shift, ctrl, alt, super };

template <>
constexpr auto allCases<ModifierKey>()
{
    return std::array { ModifierKey::shift, ModifierKey::ctrl, ModifierKey::alt, ModifierKey::super };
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
