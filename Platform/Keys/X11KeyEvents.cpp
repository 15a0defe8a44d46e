#include "Platform/Keys/X11KeyEvents.h"

#include "Platform/Keys/KeyEventsKeyMap.h"
#include "Platform/X11/X11Connection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace tavirel {

std::unique_ptr<X11KeyEvents> X11KeyEvents::create(const char* displayName)
{
    auto x11 = X11Connection::open(displayName ? QByteArray(displayName) : QByteArray());
    if (!x11)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(x11->display(), &eventBase, &errorBase, &major, &minor))
        return nullptr;
    return std::unique_ptr<X11KeyEvents>(new X11KeyEvents(std::move(x11)));
}

X11KeyEvents::X11KeyEvents(std::unique_ptr<X11Connection> x11)
    : x11_(std::move(x11))
    , display_(x11_->display())
{
}

X11KeyEvents::~X11KeyEvents() = default;

std::uint32_t X11KeyEvents::keycodeFor(unsigned long keysym)
{
    return XKeysymToKeycode(display_, keysym);
}

std::optional<KeyboardEvent> X11KeyEvents::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown)
{
    const auto mapping = KeyEventsKeyMap::key(virtualKey);
    if (!mapping)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const std::uint32_t keycode = keycodeFor(mapping->keysym);
    if (keycode == 0)
        return std::nullopt;
    return KeyboardEvent { virtualKey, keyDown, 0, keycode };
}

std::optional<SystemDefinedEvent> X11KeyEvents::createSystemDefinedEvent(
    std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2)
{
    const auto down = KeyEventsKeyMap::playPauseKeyDown(subtype, data1);
    if (!down)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const std::uint32_t keycode = keycodeFor(KeyEventsKeyMap::playPauseKeysym());
    if (keycode == 0)
        return std::nullopt;
    return SystemDefinedEvent { modifierFlags, subtype, data1, data2, keycode, *down };
}

std::vector<std::uint32_t> X11KeyEvents::heldModifierKeycodes()
{
    char keys[32] = { };
    XQueryKeymap(display_, keys);
    std::vector<std::uint32_t> held;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map)
        return held;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        const unsigned keycode = map->modifiermap[i];
        if (keycode == 0 || keycode > 255)
            continue;
        const bool down = keys[keycode / 8] & (1 << (keycode % 8));
        if (down && std::find(held.begin(), held.end(), keycode) == held.end())
            held.push_back(keycode);
    }
    XFreeModifiermap(map);
    return held;
}

void X11KeyEvents::fakeKey(std::uint32_t keycode, bool down)
{
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
}

void X11KeyEvents::post(const KeyboardEvent& event)
{
    std::vector<std::uint32_t> modifierKeys;
    std::lock_guard lock(mutex_);
    for (const auto& modifier : KeyEventsKeyMap::modifiers())
        if (event.flags & modifier.flag)
            if (const std::uint32_t keycode = keycodeFor(modifier.keysym))
                modifierKeys.push_back(keycode);

    if (event.keyDown) {
        // The user's own modifiers would otherwise join the chord: lift them until its key-up.
        for (auto keycode : heldModifierKeycodes())
            if (std::find(releasedForChord_.begin(), releasedForChord_.end(), keycode) == releasedForChord_.end())
                releasedForChord_.push_back(keycode);
        for (auto keycode : releasedForChord_)
            fakeKey(keycode, false);
        for (auto keycode : modifierKeys)
            fakeKey(keycode, true);
        fakeKey(event.nativeCode, true);
    } else {
        fakeKey(event.nativeCode, false);
        for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it)
            fakeKey(*it, false);
        for (auto keycode : releasedForChord_)
            fakeKey(keycode, true);
        releasedForChord_.clear();
    }
    XSync(display_, False);
}

void X11KeyEvents::post(const SystemDefinedEvent& event)
{
    std::lock_guard lock(mutex_);
    fakeKey(event.nativeCode, event.keyDown);
    XSync(display_, False);
}

} // namespace tavirel
