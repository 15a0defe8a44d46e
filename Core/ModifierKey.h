#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavirel {

// The key that, held during a rotation, moves it to the modifier target.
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
    std::string_view symbol;
};
inline constexpr std::array<ModifierKeyRow, 4> modifierKeyRows { {
    { "shift", "Shift", "\u21E7" },
    { "control", "Control", "\u2303" },
    { "option", "Option", "\u2325" },
    { "command", "Command", "\u2318" },
} };
} // namespace detail

constexpr std::string_view storedName(ModifierKey key)
{
    return detail::modifierKeyRows[static_cast<size_t>(key)].storedName;
}
constexpr std::string_view title(ModifierKey key)
{
    return detail::modifierKeyRows[static_cast<size_t>(key)].title;
}
// The glyph printed on the key cap.
constexpr std::string_view symbol(ModifierKey key)
{
    return detail::modifierKeyRows[static_cast<size_t>(key)].symbol;
}
// The glyph, one space, the title: "⌥ Option".
std::string displayLabel(ModifierKey key);

std::optional<ModifierKey> modifierKeyFromStoredName(std::string_view name);

} // namespace tavirel
