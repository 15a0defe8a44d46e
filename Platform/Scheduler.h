#pragma once

#include "Platform/Uptime.h"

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

// QTimer-backed scheduler on the thread of the running Qt event loop.
class QtScheduler final : public Scheduler {
public:
    ScheduledToken after(double seconds, std::function<void()> work) override;
    ScheduledToken every(double interval, double tolerance, std::function<void()> work) override;
    void nextTurn(std::function<void()> work) override;
    const Uptime& uptime() const override { return Uptime::system(); }
    static QtScheduler& shared();
};

// Virtual time for tests: nothing runs until advance() or runNextTurns() is called. It is also the
// Uptime that the code under test reads, so deadlines and "time since" checks agree.
class VirtualScheduler final : public Scheduler, public Uptime {
public:
    explicit VirtualScheduler(double start = 1000.0) : now_(start) { }
    ~VirtualScheduler() override;

    ScheduledToken after(double seconds, std::function<void()> work) override;
    ScheduledToken every(double interval, double tolerance, std::function<void()> work) override;
    void nextTurn(std::function<void()> work) override;
    const Uptime& uptime() const override { return *this; }
    double now() const override { return now_; }

    // Moves time forward, running due work in deadline order (next turns first, then each deadline).
    void advance(double seconds);
    // Runs work queued with nextTurn (and anything that work queues in turn).
    void runNextTurns();
    // Number of pending one-shot and repeating entries.
    size_t pendingCount() const { return entries_.size(); }

private:
    struct Entry {
        double due;
        double interval; // 0 for one-shot
        std::function<void()> work;
    };
    class Token;
    friend class Token;
    void remove(uint64_t id) { entries_.erase(id); }

    double now_;
    uint64_t nextId_ = 1;
    std::map<uint64_t, Entry> entries_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::function<void()>> turns_;
};

} // namespace tavirel
