#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavirel {

// One key name of the shortcut text and the virtual key code it stands for. The codes name key
// positions of an ANSI keyboard, independent of the layout; the platform's key layer turns them
// into the display server's own keys. Keys are named as a PC keyboard labels them: "backspace" erases
// backwards, "delete" is the key labelled Delete beside Home and End.
struct KeyCodeEntry {
    std::string_view name;
    uint16_t code;
};

// The one table shared by the shortcut poster (name to code) and the shortcut recorder (code to
// name), so that every text the recorder writes is one the poster can send.
class KeyCodeTable {
public:
    static constexpr std::array<KeyCodeEntry, 65> entries { {
        { "a", 0 }, { "s", 1 }, { "d", 2 }, { "f", 3 },
        { "h", 4 }, { "g", 5 }, { "z", 6 }, { "x", 7 },
        { "c", 8 }, { "v", 9 }, { "b", 11 }, { "q", 12 },
        { "w", 13 }, { "e", 14 }, { "r", 15 }, { "y", 16 },
        { "t", 17 }, { "1", 18 }, { "2", 19 }, { "3", 20 },
        { "4", 21 }, { "6", 22 }, { "5", 23 }, { "=", 24 },
        { "9", 25 }, { "7", 26 }, { "-", 27 }, { "8", 28 },
        { "0", 29 }, { "]", 30 }, { "o", 31 }, { "u", 32 },
        { "[", 33 }, { "i", 34 }, { "p", 35 }, { "return", 36 },
        { "enter", 36 }, { "l", 37 }, { "j", 38 }, { "'", 39 },
        { "k", 40 }, { ";", 41 }, { "\\", 42 }, { ",", 43 },
        { "/", 44 }, { "n", 45 }, { "m", 46 }, { ".", 47 },
        { "tab", 48 }, { "space", 49 }, { "`", 50 }, { "backspace", 51 },
        { "escape", 53 }, { "esc", 53 }, { "left", 123 }, { "right", 124 },
        { "down", 125 }, { "up", 126 }, { "pageup", 116 }, { "pagedown", 121 },
        { "home", 115 }, { "end", 119 }, { "volumeup", 72 }, { "volumedown", 73 },
        { "delete", 117 },
    } };

    // The named keys the recorder writes by key code rather than by the character typed, in the
    // order of their codes. Escape is among them although a recording ends on it.
    static constexpr std::array<KeyCodeEntry, 14> recordedNamedKeys { {
        { "return", 36 }, { "tab", 48 }, { "space", 49 }, { "backspace", 51 }, { "escape", 53 },
        { "home", 115 }, { "pageup", 116 }, { "delete", 117 }, { "end", 119 }, { "pagedown", 121 },
        { "left", 123 }, { "right", 124 }, { "down", 125 }, { "up", 126 },
    } };

    // Exact, lower-case names only: "Return" is not a key name.
    static constexpr std::optional<uint16_t> code(std::string_view name)
    {
        for (const KeyCodeEntry& entry : entries) {
            if (entry.name == name)
                return entry.code;
        }
        return std::nullopt;
    }

    // The first name in table order for a code, so 36 reads "return" (not "enter") and 53 "escape".
    static constexpr std::optional<std::string_view> name(uint16_t code)
    {
        for (const KeyCodeEntry& entry : entries) {
            if (entry.code == code)
                return entry.name;
        }
        return std::nullopt;
    }

    // The name the recorder writes for a key code, or nothing when it writes the typed character.
    static constexpr std::optional<std::string_view> recordedName(uint16_t code)
    {
        for (const KeyCodeEntry& entry : recordedNamedKeys) {
            if (entry.code == code)
                return entry.name;
        }
        return std::nullopt;
    }
};

} // namespace tavirel
