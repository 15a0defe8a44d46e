#pragma once

#include "Core/KeyboardShortcutSpec.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavirel {

// What a person typed into a shortcut field: the shortcut it names, when the poster can press every
// key of it, or a short reason to show beside the field. A refused text is never stored.
struct KeyboardShortcutInput {
    // Longer texts are refused before they are read: no shortcut needs more.
    static constexpr size_t maximumLength = 100;

    std::optional<KeyboardShortcutSpec> shortcut;
    std::string refusal;
    // Why a shortcut cannot hold the + key (it separates the keys).
    static constexpr std::string_view plusKeyRefusal = "The + key can\u2019t be part of a shortcut";

    bool accepted() const { return shortcut.has_value(); }

    // Accepts exactly the texts that `KeyboardShortcutSpec::parse` reads, whose key is in the shared
    // key table and is not itself a modifier word; any other text gets a reason, never an exception.
    static KeyboardShortcutInput check(std::string_view text);
};

} // namespace tavirel
