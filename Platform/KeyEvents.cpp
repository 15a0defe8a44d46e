#include "Platform/KeyEvents.h"

#include "Platform/KeyEventsUinput.h"
#include "Platform/KeyEventsX11.h"

#include <QtGlobal>

namespace tavirel {

namespace {

std::shared_ptr<KeyEvents> makeSessionBackend()
{
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (wayland)
        if (auto uinput = UinputKeyEvents::create())
            return uinput;
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        if (auto x11 = X11KeyEvents::create())
            return x11;
    if (!wayland)
        if (auto uinput = UinputKeyEvents::create())
            return uinput;
    return nullptr;
}

// Picks the backend on first use and keeps it; while there is none, every use looks again.
class SessionKeyEvents final : public KeyEvents {
public:
    std::optional<KeyboardEvent> createKeyboardEvent(std::uint16_t virtualKey, bool keyDown) override
    {
        auto b = backend();
        return b ? b->createKeyboardEvent(virtualKey, keyDown) : std::nullopt;
    }
    std::optional<SystemDefinedEvent> createSystemDefinedEvent(
        std::uint64_t modifierFlags, int subtype, std::int64_t data1, std::int64_t data2) override
    {
        auto b = backend();
        return b ? b->createSystemDefinedEvent(modifierFlags, subtype, data1, data2) : std::nullopt;
    }
    void post(const KeyboardEvent& event) override
    {
        if (auto b = backend())
            b->post(event);
    }
    void post(const SystemDefinedEvent& event) override
    {
        if (auto b = backend())
            b->post(event);
    }
    bool canSynthesize() override { return backend() != nullptr; }

private:
    std::shared_ptr<KeyEvents> backend()
    {
        {
            std::lock_guard lock(mutex_);
            if (backend_)
                return backend_;
        }
        auto made = makeSessionBackend();
        std::lock_guard lock(mutex_);
        if (!backend_)
            backend_ = std::move(made);
        return backend_;
    }

    std::mutex mutex_;
    std::shared_ptr<KeyEvents> backend_;
};

} // namespace

std::shared_ptr<KeyEvents> KeyEvents::system()
{
    static const std::shared_ptr<KeyEvents> instance = std::make_shared<SessionKeyEvents>();
    return instance;
}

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
