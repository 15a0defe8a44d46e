#pragma once

#include "Platform/Keys/KeyEvents.h"

#include <mutex>
#include <vector>

struct _XDisplay;

namespace tavirel {
class X11Connection;
}

namespace tavirel {

// Key events through the X server's XTest extension on a connection of its own. Key codes come from
// the server's keyboard map. While a chord is typed, the modifier keys the user holds are released
// (so only the chord's own modifiers apply) and pressed again after its key-up.
class X11KeyEvents final : public KeyEvents {
public:
    // Null when the display cannot be opened or has no XTest. `displayName` null means $DISPLAY.
    static std::unique_ptr<X11KeyEvents> create(const char* displayName = nullptr);
    ~X11KeyEvents() override;

    std::optional<KeyboardEvent> createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override;
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(
        std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2) override;
    void post(const KeyboardEvent& event) override;
    void post(const SystemDefinedEvent& event) override;
    bool canSynthesize() override { return true; }

private:
    explicit X11KeyEvents(std::unique_ptr<X11Connection> x11);
    std::uint32_t keycodeFor(unsigned long keysym);
    std::vector<std::uint32_t> heldModifierKeycodes();
    void fakeKey(std::uint32_t keycode, bool down);

    // Xlib connections are not safe across threads: the media key may come from the click-tap thread.
    std::mutex mutex_;
    std::unique_ptr<X11Connection> x11_;
    _XDisplay* display_;
    std::vector<std::uint32_t> releasedForChord_;
};

} // namespace tavirel
