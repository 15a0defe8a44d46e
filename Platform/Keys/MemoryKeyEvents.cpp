#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Keys/KeyEvents.h"
#include "Platform/Keys/UinputKeyEvents.h"
#include "Platform/Keys/X11KeyEvents.h"
#include <QtGlobal>

namespace tavirel {

std::optional<KeyboardEvent> MemoryKeyEvents::createKeyboardEvent(std::uint16_t virtualKey, bool keyDown)
{
    std::function<bool(std::uint16_t, bool)> creatable;
    {
        std::lock_guard lock(mutex_);
        if (!canSynthesize_)
            return std::nullopt;
        creatable = creatable_;
    }
    if (creatable && !creatable(virtualKey, keyDown))
        return std::nullopt;
    KeyboardEvent event { virtualKey, keyDown, 0, virtualKey };
    std::lock_guard lock(mutex_);
    entries_.push_back({ Entry::Kind::createKey, event, { } });
    return event;
}

std::optional<SystemDefinedEvent> MemoryKeyEvents::createSystemDefinedEvent(
    std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2)
{
    std::lock_guard lock(mutex_);
    if (!canSynthesize_)
        return std::nullopt;
    SystemDefinedEvent event { modifierFlags, subtype, data1, data2, 0, false };
    entries_.push_back({ Entry::Kind::createSystem, { }, event });
    return event;
}

void MemoryKeyEvents::post(const KeyboardEvent& event)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({ Entry::Kind::postKey, event, { } });
}

void MemoryKeyEvents::post(const SystemDefinedEvent& event)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({ Entry::Kind::postSystem, { }, event });
}

bool MemoryKeyEvents::canSynthesize()
{
    std::lock_guard lock(mutex_);
    return canSynthesize_;
}

void MemoryKeyEvents::setCreatable(std::function<bool(std::uint16_t, bool)> creatable)
{
    std::lock_guard lock(mutex_);
    creatable_ = std::move(creatable);
}

void MemoryKeyEvents::setCanSynthesize(bool can)
{
    std::lock_guard lock(mutex_);
    canSynthesize_ = can;
}

std::vector<MemoryKeyEvents::Entry> MemoryKeyEvents::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<KeyboardEvent> MemoryKeyEvents::postedKeys() const
{
    std::vector<KeyboardEvent> keys;
    for (const auto& entry : entries())
        if (entry.kind == Entry::Kind::postKey)
            keys.push_back(entry.key);
    return keys;
}

std::vector<SystemDefinedEvent> MemoryKeyEvents::postedSystemEvents() const
{
    std::vector<SystemDefinedEvent> events;
    for (const auto& entry : entries())
        if (entry.kind == Entry::Kind::postSystem)
            events.push_back(entry.system);
    return events;
}

void MemoryKeyEvents::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace tavirel
