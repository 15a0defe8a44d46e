#pragma once

#include "Platform/Time/Uptime.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tavirel {

// An owned handle to scheduled work: cancel() or destroying it stops the work from running.
class ScheduledWork {
public:
    virtual ~ScheduledWork() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};
using ScheduledToken = std::unique_ptr<ScheduledWork>;

// Timers on the main thread. Callers own the returned tokens; work never outlives its token.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `work` once, `seconds` from now.
    virtual ScheduledToken after(double seconds, std::function<void()> work) = 0;
    // Runs `work` every `interval` seconds; the timer may fire up to `tolerance` late to save wake-ups.
    virtual ScheduledToken every(double interval, double tolerance, std::function<void()> work) = 0;
    // Runs `work` on the next turn of the main loop.
    virtual void nextTurn(std::function<void()> work) = 0;
    // The clock the scheduler's deadlines are measured on.
    virtual const Uptime& uptime() const = 0;
};

} // namespace tavirel
