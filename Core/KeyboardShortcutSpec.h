#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace tavirel {

// A modifier key held with a shortcut's key. Declared in the order the written form lists them.
enum class KeyboardShortcutModifier { command, option, control, shift };

template <>
constexpr auto allCases<KeyboardShortcutModifier>()
{
    return std::array { KeyboardShortcutModifier::command, KeyboardShortcutModifier::option,
        KeyboardShortcutModifier::control, KeyboardShortcutModifier::shift };
}

constexpr std::string_view storedName(KeyboardShortcutModifier modifier)
{
    constexpr std::array<std::string_view, 4> names { "command", "option", "control", "shift" };
    return names[static_cast<size_t>(modifier)];
}

std::optional<KeyboardShortcutModifier> keyboardShortcutModifierFromStoredName(std::string_view name);

// std::set iterates in declaration order: command, option, control, shift.
using KeyboardShortcutModifiers = std::set<KeyboardShortcutModifier>;

// A key name and the modifiers held with it, parsed from or written as text like "cmd+shift+]".
struct KeyboardShortcutSpec {
    std::string key;
    KeyboardShortcutModifiers modifiers;

    KeyboardShortcutSpec() = default;
    // Both are kept as given: the key is not lower-cased here.
    explicit KeyboardShortcutSpec(std::string key, KeyboardShortcutModifiers modifiers = {})
        : key(std::move(key)), modifiers(std::move(modifiers)) { }

    // Pieces between "+" signs, trimmed and lower-cased; the last piece is the key, every earlier one
    // must name a modifier. Nothing when no key is left or a modifier is unknown. The key name is
    // not checked against any key table.
    static std::optional<KeyboardShortcutSpec> parse(std::string_view text);

    // The written form: "cmd", "option", "control", "shift" for the modifiers held, in that order,
    // then the key as stored, joined by "+" without spaces ("cmd+shift+]"). The key is written even
    // when empty, so a spec without a key writes "cmd+" or "".
    std::string text() const;

    bool operator==(const KeyboardShortcutSpec&) const = default;

private:
    static std::optional<KeyboardShortcutModifier> modifierNamed(std::string_view token);
};

} // namespace tavirel
