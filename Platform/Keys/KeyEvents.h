#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavirel {

// Modifier flags of a synthesised key event, one bit per modifier key of a PC keyboard; each
// implementation turns them into its own modifier keys. Each bit is the one ModifierFlag uses for the
// same key held, so a bit means one key whether it is read or posted.
namespace KeyEventFlag {
constexpr std::uint64_t ctrl = 0x40000;
constexpr std::uint64_t alt = 0x80000;
constexpr std::uint64_t super = 0x100000;
constexpr std::uint64_t shift = 0x20000;
} // namespace KeyEventFlag

// One key press or release, addressed by a virtual key code (an ANSI keyboard position, see
// KeyEventsKeyMap.h), with the whole modifier mask it is typed with. `nativeCode` is what the
// implementation resolved the key to when it made the event (an X key code, an evdev code).
struct KeyboardEvent {
    std::uint16_t virtualKey = 0;
    bool keyDown = false;
    std::uint64_t flags = 0;
    std::uint32_t nativeCode = 0;

    bool operator==(const KeyboardEvent&) const = default;
};

// A system-defined event (subtype 8 carries the auxiliary control buttons: data1 holds the media key
// type in bits 16 and up and its state, 0x0A down or 0x0B up, in bits 8 to 15). Location, time stamp
// and window are always zero.
struct SystemDefinedEvent {
    std::uint64_t modifierFlags = 0;
    int subtype = 0;
    std::int64_t data1 = 0;
    std::int64_t data2 = 0;
    std::uint32_t nativeCode = 0;
    bool keyDown = false;

    bool operator==(const SystemDefinedEvent&) const = default;
};

// Synthesised keyboard input posted at the level of the input hardware, so the focused program
// receives it as if typed. Every operation may be called from any thread.
class KeyEvents {
public:
    virtual ~KeyEvents() = default;

    // Absent when this session cannot type that key (no display or device, no key for it on the
    // keyboard map). The flags start empty; set them on the returned event.
    virtual std::optional<KeyboardEvent> createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) = 0;
    // Absent for any media key this session cannot type.
    virtual std::optional<SystemDefinedEvent> createSystemDefinedEvent(
        std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2) = 0;

    virtual void post(const KeyboardEvent& event) = 0;
    virtual void post(const SystemDefinedEvent& event) = 0;

    // Whether this session lets the program synthesise input at all.
    virtual bool canSynthesize() = 0;

    // The process-wide layer: /dev/uinput under Wayland when writable, XTest on X11, else /dev/uinput
    // when writable. While neither is available every creation fails; each call looks again, so access
    // granted while the program runs is picked up.
    static std::shared_ptr<KeyEvents> system();
};

} // namespace tavirel
