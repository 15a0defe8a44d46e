#pragma once

#include <QPointF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tavirel {

// The events from which the system-change watcher learns that the user is changing the brightness:
// brightness key presses, and mouse presses and drags that could land on a brightness slider. Key
// presses come in the shape of the desktop's media-key events: a system-defined event of subtype 8
// whose first data word holds the key type in bits 16…31 and the key state in bits 8…15
// (0x0A down, 0x0B up). Handlers run on the main thread.
class BrightnessKeySource {
public:
    struct Event {
        enum class Type { systemDefined, leftMouseDown, leftMouseDragged };
        Type type = Type::systemDefined;
        int16_t subtype = 0;
        int64_t data1 = 0;
        std::optional<QPointF> location; // screen point of a mouse event
    };
    using Handler = std::function<void(const Event&)>;

    // Event masks, one bit per event type.
    static constexpr uint64_t leftMouseDownMask = uint64_t(1) << 1;
    static constexpr uint64_t leftMouseDraggedMask = uint64_t(1) << 6;
    static constexpr uint64_t systemDefinedMask = uint64_t(1) << 14;
    static uint64_t maskOf(Event::Type type);

    // The media-key form of a key press or release.
    static constexpr int16_t auxControlButtonsSubtype = 8;
    static constexpr int brightnessUpKeyType = 2;
    static constexpr int brightnessDownKeyType = 3;
    static Event keyEvent(int keyType, bool down, bool repeat = false);

    // An installed monitor; destroying it removes it.
    class Monitor {
    public:
        virtual ~Monitor() = default;
    };
    using MonitorToken = std::unique_ptr<Monitor>;

    virtual ~BrightnessKeySource() = default;
    // Events that reach any application. Null when the source cannot watch them.
    virtual MonitorToken addGlobalMonitor(uint64_t mask, Handler handler) = 0;
    // Events that reach this application's own windows. Null when the source cannot watch them.
    virtual MonitorToken addLocalMonitor(uint64_t mask, Handler handler) = 0;

protected:
    // The monitors of one kind. A token removes its entry when destroyed, also after the list is gone.
    class MonitorList {
    public:
        MonitorToken add(uint64_t mask, Handler handler);
        // Hands the event to every monitor whose mask has its type; a handler may remove monitors.
        void dispatch(const Event& event) const;
        bool empty() const { return entries_->handlers.empty(); }

    private:
        struct Entries {
            uint64_t nextId = 1;
            std::map<uint64_t, std::pair<uint64_t, Handler>> handlers;
        };
        std::shared_ptr<Entries> entries_ = std::make_shared<Entries>();
    };
};

} // namespace tavirel
