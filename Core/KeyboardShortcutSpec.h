#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavirel {

// A modifier key held with a shortcut's key, named as on a PC keyboard. Declared in the order the
// written form lists them.
enum class KeyboardShortcutModifier { ctrl, alt, super, shift };

template <>
constexpr auto allCases<KeyboardShortcutModifier>()
{
    return std::array { KeyboardShortcutModifier::ctrl, KeyboardShortcutModifier::alt,
        KeyboardShortcutModifier::super, KeyboardShortcutModifier::shift };
}

// Also the word the written form uses for it.
constexpr std::string_view storedName(KeyboardShortcutModifier modifier)
{
    constexpr std::array<std::string_view, 4> names { "ctrl", "alt", "super", "shift" };
    return names[static_cast<size_t>(modifier)];
}

std::optional<KeyboardShortcutModifier> keyboardShortcutModifierFromStoredName(std::string_view name);

// std::set iterates in declaration order: ctrl, alt, super, shift.
using KeyboardShortcutModifiers = std::set<KeyboardShortcutModifier>;

// A key name and the modifiers held with it, parsed from or written as text like "ctrl+shift+]".
struct KeyboardShortcutSpec {
    std::string key;
    KeyboardShortcutModifiers modifiers;

    KeyboardShortcutSpec() = default;
    // Both are kept as given: the key is not lower-cased here.
    explicit KeyboardShortcutSpec(std::string key, KeyboardShortcutModifiers modifiers = {})
        : key(std::move(key)), modifiers(std::move(modifiers)) { }

    // Pieces between "+" signs, trimmed and lower-cased; the last piece is the key, every earlier one
    // must name a modifier: "ctrl" or "control", "alt", "super" ("meta" and "win" too), "shift".
    // Nothing when no key is left or a modifier is unknown. The key name is not checked against any
    // key table.
    static std::optional<KeyboardShortcutSpec> parse(std::string_view text);

    // The same, with the modifier words as builds before the PC names wrote and read them: "cmd",
    // "command" and U+2318 meant Ctrl; "opt", "option", "alt" and U+2325 Alt; "ctrl", "control",
    // U+2303 and "^" the Super key; "shift" and U+21E7 Shift. Only for texts stored by those builds.
    static std::optional<KeyboardShortcutSpec> parseEarlierWords(std::string_view text);

    // The written form: "ctrl", "alt", "super", "shift" for the modifiers held, in that order, then
    // the key as stored, joined by "+" without spaces ("ctrl+shift+]"). The key is written even when
    // empty, so a spec without a key writes "ctrl+" or "".
    std::string text() const;

    bool operator==(const KeyboardShortcutSpec&) const = default;

    // The text's pieces between "+" signs, each trimmed of white space and line breaks and lower-cased,
    // empty pieces dropped: what `parse` reads.
    static std::vector<std::string> pieces(std::string_view text);

    // The modifier a word names, already trimmed and lower-cased (`parse`'s words).
    static std::optional<KeyboardShortcutModifier> modifierNamed(std::string_view token);
};

} // namespace tavirel
