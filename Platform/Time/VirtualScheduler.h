#pragma once

#include "Platform/Time/Scheduler.h"

namespace tavirel {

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
