#pragma once

#include "Platform/Input/InputMonitors.h"

#include <functional>
#include <memory>
#include <optional>

namespace tavirel {

// The installed monitors of an InputMonitors implementation: tokens that remove their entry when
// destroyed (also after the registry is gone), and delivery in installation order to the monitors
// whose mask covers an event. Main thread only.
class InputMonitorsRegistry final {
public:
    // `changed` runs after every addition and removal.
    explicit InputMonitorsRegistry(std::function<void()> changed = { });
    ~InputMonitorsRegistry();
    InputMonitorsRegistry(const InputMonitorsRegistry&) = delete;
    InputMonitorsRegistry& operator=(const InputMonitorsRegistry&) = delete;

    InputMonitors::MonitorToken addGlobal(uint64_t mask, InputMonitors::GlobalHandler handler);
    InputMonitors::MonitorToken addLocal(uint64_t mask, InputMonitors::LocalHandler handler);

    void sendGlobal(const InputEvent& event);
    // What reaches the window: nothing when a local monitor held the event back.
    std::optional<InputEvent> sendLocal(const InputEvent& event);

    // The union of the global monitors' masks.
    uint64_t globalMask() const;
    bool hasLocal() const;
    // Monitors installed with exactly this mask.
    int globalCount(uint64_t mask) const;
    int localCount(uint64_t mask) const;

private:
    struct State;
    class Token;
    std::shared_ptr<State> state_;
};

} // namespace tavirel
