#pragma once

#include <cstdint>
#include <optional>

namespace tavirel::MediaKey {

// Media keys travel as system-defined events of subtype 8 (the auxiliary control buttons) whose first
// data word holds the key type in bits 16…31, the key state in bits 8…15 (0x0A down, 0x0B up) and 1
// in bit 0 for an auto-repeat. The play/pause poster, the key layers that turn that word into a real
// key, and the event monitors that turn brightness keys into it all read this one layout.
constexpr int16_t subtype = 8;
constexpr int brightnessUp = 2;
constexpr int brightnessDown = 3;
constexpr int playPause = 16;
constexpr int downState = 0x0A;
constexpr int upState = 0x0B;

constexpr int64_t data1(int keyType, bool down, bool repeat = false)
{
    return (int64_t(keyType) << 16) | (int64_t(down ? downState : upState) << 8) | (repeat ? 1 : 0);
}

constexpr int keyType(int64_t data1) { return int((data1 >> 16) & 0xFFFF); }
constexpr int keyState(int64_t data1) { return int((data1 >> 8) & 0xFF); }

// True for a press and false for a release of `key`; nothing for any other event or key.
constexpr std::optional<bool> isKeyDown(int eventSubtype, int64_t data1, int key)
{
    if (eventSubtype != subtype || keyType(data1) != key || (data1 & 0xFF) != 0)
        return std::nullopt;
    if (keyState(data1) == downState)
        return true;
    if (keyState(data1) == upState)
        return false;
    return std::nullopt;
}

} // namespace tavirel::MediaKey
