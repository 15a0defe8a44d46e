#pragma once

#include "Platform/Time/Uptime.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tavirel {

// Guards the pointer against a click decision that never comes. While the tap holds a button event
// frozen, the event is "pending" here; whoever settles it first applies the outcome: the decider
// with its verdict, or, once `limit` seconds have passed, the watchdog, which lets the event through.
// Thread-safe; the waiting side sleeps while nothing is pending.
class ClickTapWatchdog final {
public:
    ClickTapWatchdog(const Uptime& uptime, double limit) : uptime_(uptime), limit_(limit) { }

    // A frozen event now awaits its decision; `payload` says what to release (the event's time).
    // Returns the ticket for settle(). A still pending earlier event is superseded.
    uint64_t begin(uint64_t payload);
    // The decision arrived. True when the decider still owns the event; false when the watchdog
    // already let it through (the decision then must not be applied).
    bool settle(uint64_t ticket);
    // The pending event's payload when its decision is overdue at this moment; the caller now owns
    // the event and must let it through.
    std::optional<uint64_t> takeOverdue();
    // Blocks until a pending decision is overdue (returning what takeOverdue() would) or until
    // shutdown() (returning nothing).
    std::optional<uint64_t> waitForOverdue();
    void shutdown();

    double limit() const { return limit_; }

private:
    struct Pending {
        uint64_t ticket;
        uint64_t payload;
        double since;
    };
    std::optional<uint64_t> takeOverdueLocked();

    const Uptime& uptime_;
    const double limit_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Pending> pending_;
    uint64_t nextTicket_ = 1;
    bool shutDown_ = false;
};

} // namespace tavirel
