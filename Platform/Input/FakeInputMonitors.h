#pragma once

#include "Platform/Input/InputMonitors.h"
#include "Platform/Input/InputMonitorsRegistry.h"

#include <optional>

namespace tavirel {

// In-memory monitors: the test plays events into the global or the local monitors and sets the
// held modifier keys.
class FakeInputMonitors final : public InputMonitors {
public:
    MonitorToken addGlobalMonitor(uint64_t mask, GlobalHandler handler) override;
    MonitorToken addLocalMonitor(uint64_t mask, LocalHandler handler) override;
    uint64_t modifierFlags() const override;

    // Like a session without an X display: addGlobalMonitor() returns null.
    void setGlobalMonitorsAvailable(bool available) { globalAvailable_ = available; }
    void setModifierFlags(uint64_t flags) { modifierFlags_ = flags; }
    int modifierQueries() const { return modifierQueries_; }

    // Hands the event to every global monitor whose mask covers it.
    void sendGlobal(const InputEvent& event) { registry_.sendGlobal(event); }
    // Hands the event to the local monitors in order; returns what reaches the window.
    std::optional<InputEvent> sendLocal(const InputEvent& event) { return registry_.sendLocal(event); }

    int globalMonitorCount(uint64_t mask) const { return registry_.globalCount(mask); }
    int localMonitorCount(uint64_t mask) const { return registry_.localCount(mask); }

private:
    InputMonitorsRegistry registry_;
    bool globalAvailable_ = true;
    uint64_t modifierFlags_ = 0;
    mutable int modifierQueries_ = 0;
};

} // namespace tavirel
