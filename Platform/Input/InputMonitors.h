#pragma once

#include <QPointF>

#include "Platform/Keys/MediaKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tavirel {

// The input events that the gesture input and the system-change watcher watch, with the event-mask
// bits the monitors are installed with (one bit per event type, at the type's number).
enum class InputEventType {
    leftMouseDown,
    leftMouseDragged,
    keyDown,
    systemDefined,
    rotate,
    beginGesture,
    endGesture,
    rightMouseDown,
};

namespace InputEventMask {
constexpr uint64_t leftMouseDown = 1ull << 1;
constexpr uint64_t rightMouseDown = 1ull << 3;
constexpr uint64_t leftMouseDragged = 1ull << 6;
constexpr uint64_t keyDown = 1ull << 10;
constexpr uint64_t systemDefined = 1ull << 14;
constexpr uint64_t rotate = 1ull << 18;
constexpr uint64_t beginGesture = 1ull << 19;
constexpr uint64_t endGesture = 1ull << 20;
} // namespace InputEventMask

uint64_t inputEventMaskOf(InputEventType type);

// The modifier keys held, as bits of InputMonitors::modifierFlags(): the keys of a PC keyboard.
namespace ModifierFlag {
constexpr uint64_t shift = 0x20000;
constexpr uint64_t ctrl = 0x40000;
constexpr uint64_t alt = 0x80000;
constexpr uint64_t super = 0x100000;
} // namespace ModifierFlag

struct InputEvent {
    InputEventType type = InputEventType::leftMouseDown;
    // For rotate: degrees turned by this event, counter-clockwise positive.
    float rotation = 0;
    // For keyDown: the key is auto-repeating.
    bool isARepeat = false;
    // For systemDefined: the event's subtype and first data word.
    int16_t subtype = 0;
    int64_t data1 = 0;
    // For mouse events: the screen point, where the source tells it.
    std::optional<QPointF> location = std::nullopt;

    bool operator==(const InputEvent&) const = default;
};

// The system-defined form of a media key's press or release.
InputEvent mediaKeyEvent(int keyType, bool down, bool repeat = false);

// Global and local event monitors. A global monitor sees events that go to other applications; a
// local monitor sees the events of this application's own windows before they do, and may hold one
// back by returning nothing. Handlers run on the main thread. A monitor is removed when its token
// is destroyed.
class InputMonitors {
public:
    class Monitor {
    public:
        virtual ~Monitor() = default;
    };
    using MonitorToken = std::unique_ptr<Monitor>;
    using GlobalHandler = std::function<void(const InputEvent&)>;
    using LocalHandler = std::function<std::optional<InputEvent>(const InputEvent&)>;

    virtual ~InputMonitors() = default;
    // Null when this session offers no such monitor (for a global one: no X display).
    virtual MonitorToken addGlobalMonitor(uint64_t mask, GlobalHandler handler) = 0;
    virtual MonitorToken addLocalMonitor(uint64_t mask, LocalHandler handler) = 0;
    // The modifier keys held at this moment (ModifierFlag bits), not those of any particular event.
    virtual uint64_t modifierFlags() const = 0;

    // This session's monitors: XInput 2 on the X display and an application event filter.
    static InputMonitors& system();
};

} // namespace tavirel
