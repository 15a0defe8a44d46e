/*
 * Passes monitors to an InputMonitorsRegistry, refusing global ones while marked unavailable, and
 * counts modifier queries.
 */
#include "Platform/Input/FakeInputMonitors.h"

namespace tavirel {

InputMonitors::MonitorToken FakeInputMonitors::addGlobalMonitor(uint64_t mask, GlobalHandler handler)
{
    if (!globalAvailable_)
        return nullptr;
    return registry_.addGlobal(mask, std::move(handler));
}

InputMonitors::MonitorToken FakeInputMonitors::addLocalMonitor(uint64_t mask, LocalHandler handler)
{
    return registry_.addLocal(mask, std::move(handler));
}

uint64_t FakeInputMonitors::modifierFlags() const
{
    // The count is mutable, so a const query can still be counted.
    ++modifierQueries_;
    return modifierFlags_;
}

} // namespace tavirel
