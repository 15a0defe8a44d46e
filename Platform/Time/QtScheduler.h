#pragma once

#include "Platform/Time/Scheduler.h"

namespace tavirel {

// QTimer-backed scheduler on the thread of the running Qt event loop.
class QtScheduler final : public Scheduler {
public:
    ScheduledToken after(double seconds, std::function<void()> work) override;
    ScheduledToken every(double interval, double tolerance, std::function<void()> work) override;
    void nextTurn(std::function<void()> work) override;
    const Uptime& uptime() const override { return Uptime::system(); }
    static QtScheduler& shared();
};

} // namespace tavirel
