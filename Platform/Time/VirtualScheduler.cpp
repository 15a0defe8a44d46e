/*
 * Runs work on simulated time, and only when advance() or runNextTurns() is called. Tokens reach
 * the scheduler through a raw pointer guarded by a shared flag that the destructor clears, so a
 * token outliving the scheduler cancels nothing.
 */
#include "Platform/Time/VirtualScheduler.h"
#include "Platform/Time/Scheduler.h"
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <limits>

namespace tavirel {

class VirtualScheduler::Token final : public ScheduledWork {
public:
    Token(VirtualScheduler* owner, uint64_t id) : owner_(owner), alive_(owner->alive_), id_(id) { }
    ~Token() override { Token::cancel(); }
    void cancel() override
    {
        if (auto alive = alive_.lock(); alive && *alive)
            owner_->remove(id_);
        alive_.reset();
    }
    bool isActive() const override
    {
        auto alive = alive_.lock();
        return alive && *alive && owner_->entries_.count(id_) != 0;
    }

private:
    VirtualScheduler* owner_;
    std::weak_ptr<bool> alive_;
    uint64_t id_;
};

VirtualScheduler::~VirtualScheduler()
{
    *alive_ = false;
}

ScheduledToken VirtualScheduler::after(double seconds, std::function<void()> work)
{
    const uint64_t id = nextId_++;
    // Negative delays count as zero, so the entry is due now.
    entries_[id] = Entry { now_ + std::max(0.0, seconds), 0.0, std::move(work) };
    return std::make_unique<Token>(this, id);
}

ScheduledToken VirtualScheduler::every(double interval, double, std::function<void()> work)
{
    const uint64_t id = nextId_++;
    // Keeps the interval positive, so the entry stays repeating instead of being erased as a
    // one-shot.
    const double step = std::max(interval, 1e-6);
    entries_[id] = Entry { now_ + step, step, std::move(work) };
    return std::make_unique<Token>(this, id);
}

void VirtualScheduler::nextTurn(std::function<void()> work)
{
    turns_.push_back(std::move(work));
}

void VirtualScheduler::runNextTurns()
{
    while (!turns_.empty()) {
        // Moved out first, so work queued while the batch runs lands in a fresh list for the next
        // pass.
        auto batch = std::move(turns_);
        turns_.clear();
        for (auto& work : batch)
            work();
    }
}

void VirtualScheduler::advance(double seconds)
{
    const double target = now_ + std::max(0.0, seconds);
    runNextTurns();
    for (;;) {
        auto next = entries_.end();
        // Linear scan for the earliest due entry. Ties go to the lower id, since only a strictly
        // earlier due replaces the pick.
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.due <= target && (next == entries_.end() || it->second.due < next->second.due))
                next = it;
        if (next == entries_.end())
            break;
        now_ = std::max(now_, next->second.due);
        // Copied before the entry is rescheduled or erased, because work() may cancel tokens or
        // add entries.
        std::function<void()> work = next->second.work;
        if (next->second.interval > 0)
            next->second.due += next->second.interval;
        else
            entries_.erase(next);
        work();
        runNextTurns();
    }
    now_ = target;
}

} // namespace tavirel
