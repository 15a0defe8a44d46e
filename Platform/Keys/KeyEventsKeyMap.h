#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavirel {

// Where a virtual key code (a key position of an ANSI keyboard, as the shortcut table names them)
// lands on this system: the X keysym typed by that key without modifiers, and the evdev key code of
// the same position. The volume keys are the multimedia keys.
struct KeyEventsKeyMapping {
    std::uint16_t virtualKey;
    unsigned long keysym;
    std::uint16_t evdevCode;
};

// Modifier flags to the modifier keys pressed for them (the left ones), in the order they go down:
// Ctrl, Alt, Super, Shift.
struct KeyEventsModifierMapping {
    std::uint64_t flag;
    unsigned long keysym;
    std::uint16_t evdevCode;
};

namespace KeyEventsKeyMap {

std::span<const KeyEventsKeyMapping> keys();
std::span<const KeyEventsModifierMapping> modifiers();
std::optional<KeyEventsKeyMapping> key(std::uint16_t virtualKey);

// Where the play/pause media key lands here.
unsigned long playPauseKeysym();
std::uint16_t playPauseEvdevCode();

// Reads a system-defined event as the play/pause media key: absent for any other event, else
// whether it is the key's press (state 0x0A) rather than its release (0x0B).
std::optional<bool> playPauseKeyDown(int subtype, std::int64_t data1);

} // namespace KeyEventsKeyMap

} // namespace tavirel
