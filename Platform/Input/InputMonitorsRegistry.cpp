#include "Platform/Input/InputMonitorsRegistry.h"

#include <algorithm>
#include <vector>

namespace tavirel {

struct InputMonitorsRegistry::State {
    struct Entry {
        uint64_t id;
        uint64_t mask;
        std::shared_ptr<InputMonitors::GlobalHandler> global;
        std::shared_ptr<InputMonitors::LocalHandler> local;
    };
    std::vector<Entry> entries;
    uint64_t nextId = 1;
    std::function<void()> changed;

    void remove(uint64_t id)
    {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
            entries.end());
        if (changed)
            changed();
    }
};

class InputMonitorsRegistry::Token final : public InputMonitors::Monitor {
public:
    Token(std::weak_ptr<State> state, uint64_t id) : state_(std::move(state)), id_(id) { }
    ~Token() override
    {
        if (auto state = state_.lock())
            state->remove(id_);
    }

private:
    std::weak_ptr<State> state_;
    uint64_t id_;
};

InputMonitorsRegistry::InputMonitorsRegistry(std::function<void()> changed) : state_(std::make_shared<State>())
{
    state_->changed = std::move(changed);
}

InputMonitorsRegistry::~InputMonitorsRegistry()
{
    // A token may outlive us (or a delivery round may still hold the state): it must not call back.
    state_->changed = nullptr;
}

InputMonitors::MonitorToken InputMonitorsRegistry::addGlobal(uint64_t mask, InputMonitors::GlobalHandler handler)
{
    const uint64_t id = state_->nextId++;
    state_->entries.push_back({ id, mask, std::make_shared<InputMonitors::GlobalHandler>(std::move(handler)), nullptr });
    if (state_->changed)
        state_->changed();
    return std::make_unique<Token>(state_, id);
}

InputMonitors::MonitorToken InputMonitorsRegistry::addLocal(uint64_t mask, InputMonitors::LocalHandler handler)
{
    const uint64_t id = state_->nextId++;
    state_->entries.push_back({ id, mask, nullptr, std::make_shared<InputMonitors::LocalHandler>(std::move(handler)) });
    if (state_->changed)
        state_->changed();
    return std::make_unique<Token>(state_, id);
}

void InputMonitorsRegistry::sendGlobal(const InputEvent& event)
{
    const uint64_t bit = inputEventMaskOf(event.type);
    std::vector<std::shared_ptr<InputMonitors::GlobalHandler>> handlers;
    for (const auto& e : state_->entries)
        if (e.global && (e.mask & bit))
            handlers.push_back(e.global);
    // A handler may remove monitors or even the registry; the copies keep this round intact.
    const std::shared_ptr<State> keep = state_;
    for (const auto& handler : handlers)
        (*handler)(event);
}

std::optional<InputEvent> InputMonitorsRegistry::sendLocal(const InputEvent& event)
{
    const uint64_t bit = inputEventMaskOf(event.type);
    std::vector<std::shared_ptr<InputMonitors::LocalHandler>> handlers;
    for (const auto& e : state_->entries)
        if (e.local && (e.mask & bit))
            handlers.push_back(e.local);
    const std::shared_ptr<State> keep = state_;
    std::optional<InputEvent> delivered = event;
    for (const auto& handler : handlers) {
        delivered = (*handler)(*delivered);
        if (!delivered)
            break;
    }
    return delivered;
}

uint64_t InputMonitorsRegistry::globalMask() const
{
    uint64_t mask = 0;
    for (const auto& e : state_->entries)
        if (e.global)
            mask |= e.mask;
    return mask;
}

bool InputMonitorsRegistry::hasLocal() const
{
    return std::any_of(state_->entries.begin(), state_->entries.end(), [](const auto& e) { return e.local != nullptr; });
}

int InputMonitorsRegistry::globalCount(uint64_t mask) const
{
    return static_cast<int>(std::count_if(state_->entries.begin(), state_->entries.end(),
        [mask](const auto& e) { return e.global && e.mask == mask; }));
}

int InputMonitorsRegistry::localCount(uint64_t mask) const
{
    return static_cast<int>(std::count_if(state_->entries.begin(), state_->entries.end(),
        [mask](const auto& e) { return e.local && e.mask == mask; }));
}

} // namespace tavirel
