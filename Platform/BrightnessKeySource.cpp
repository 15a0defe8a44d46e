/*
 * Builds media-key events and keeps the handler lists behind monitor tokens. MonitorList::add
 * stores each handler under a fresh id in the shared Entries and returns a ListEntry whose
 * destructor erases that id through a weak pointer. A token that outlives its list therefore does
 * nothing when destroyed. dispatch gathers the matching handlers before calling any of them.
 */
#include "Platform/BrightnessKeySource.h"

#include <vector>

namespace tavirel {

namespace {

class ListEntry final : public BrightnessKeySource::Monitor {
public:
    ListEntry(std::function<void()> remove) : remove_(std::move(remove)) { }
    ~ListEntry() override { remove_(); }

private:
    std::function<void()> remove_;
};

} // namespace

uint64_t BrightnessKeySource::maskOf(Event::Type type)
{
    switch (type) {
    case Event::Type::systemDefined:
        return systemDefinedMask;
    case Event::Type::leftMouseDown:
        return leftMouseDownMask;
    case Event::Type::leftMouseDragged:
        return leftMouseDraggedMask;
    }
    // A value outside the enum gets mask 0 and so reaches no monitor.
    return 0;
}

BrightnessKeySource::Event BrightnessKeySource::keyEvent(int keyType, bool down, bool repeat)
{
    Event event;
    event.type = Event::Type::systemDefined;
    event.subtype = auxControlButtonsSubtype;
    // Brightness up pressed, no repeat: (2 << 16) | (0x0A << 8) | 0 = 0x20A00.
    event.data1 = (int64_t(keyType) << 16) | (int64_t(down ? 0x0A : 0x0B) << 8) | (repeat ? 1 : 0);
    return event;
}

BrightnessKeySource::MonitorToken BrightnessKeySource::MonitorList::add(uint64_t mask, Handler handler)
{
    // Ids only grow, so a token erasing its id can never remove a handler added later.
    const uint64_t id = entries_->nextId++;
    entries_->handlers.emplace(id, std::make_pair(mask, std::move(handler)));
    return std::make_unique<ListEntry>([weak = std::weak_ptr<Entries>(entries_), id] {
        if (auto entries = weak.lock())
            entries->handlers.erase(id);
    });
}

void BrightnessKeySource::MonitorList::dispatch(const Event& event) const
{
    // Copies first, so a handler that removes monitors does not change the map being walked.
    std::vector<Handler> due;
    for (const auto& [id, entry] : entries_->handlers)
        if (entry.first & maskOf(event.type))
            due.push_back(entry.second);
    for (const Handler& handler : due)
        handler(event);
}

} // namespace tavirel
