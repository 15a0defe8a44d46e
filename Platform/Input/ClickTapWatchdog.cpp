/*
 * Keeps at most one frozen button event pending under `lock_`, with `changed_` waking the thread
 * in waitForOverdue() whenever that changes. begin() replaces whatever is pending with a fresh
 * ticket. settle() and the overdue take race to clear it, and whichever clears it first owns the
 * event, so the verdict and the timeout release never both apply. shutdown() clears the pending
 * event and ends the wait.
 */
#include "Platform/Input/ClickTapWatchdog.h"

#include <algorithm>
#include <chrono>

namespace tavirel {

uint64_t ClickTapWatchdog::begin(uint64_t payload)
{
    uint64_t ticket;
    {
        std::lock_guard guard(lock_);
        // Tickets count up from 1, so once an event is superseded, its own ticket can no longer
        // match in settle().
        ticket = nextTicket_++;
        pending_ = Pending { ticket, payload, uptime_.now() };
    }
    // Wakes the waiting thread so that it sleeps toward the new event's deadline, not the old
    // one's.
    changed_.notify_all();
    return ticket;
}

bool ClickTapWatchdog::settle(uint64_t ticket)
{
    bool owned = false;
    {
        std::lock_guard guard(lock_);
        // A ticket that does not match means a newer begin() replaced the event or the watchdog
        // already took it.
        if (pending_ && pending_->ticket == ticket) {
            pending_.reset();
            owned = true;
        }
    }
    if (owned)
        changed_.notify_all();
    return owned;
}

std::optional<uint64_t> ClickTapWatchdog::takeOverdueLocked()
{
    // For example, with `since` 10.0 and a limit of 0.5, at 10.4 nothing is due; at 10.5 the
    // difference reaches the limit and the payload is taken.
    if (!pending_ || uptime_.now() - pending_->since < limit_)
        return std::nullopt;
    const uint64_t payload = pending_->payload;
    pending_.reset();
    return payload;
}

std::optional<uint64_t> ClickTapWatchdog::takeOverdue()
{
    std::lock_guard guard(lock_);
    return takeOverdueLocked();
}

std::optional<uint64_t> ClickTapWatchdog::waitForOverdue()
{
    std::unique_lock guard(lock_);
    for (;;) {
        if (shutDown_)
            return std::nullopt;
        if (auto overdue = takeOverdueLocked())
            return overdue;
        if (!pending_) {
            // With nothing pending there is no deadline, so the thread waits for begin() or
            // shutdown(); a spurious wakeup only repeats the checks.
            changed_.wait(guard);
            continue;
        }
        // Sleep until the pending decision falls due on the injected clock; a settle, a newer
        // event or shutdown wakes us earlier.
        const double remaining = std::max(0.0, pending_->since + limit_ - uptime_.now());
        const uint64_t ticket = pending_->ticket;
        // On timeout with the same ticket still pending, the next pass through the loop takes it
        // as overdue.
        changed_.wait_for(guard, std::chrono::duration<double>(remaining), [&] {
            return shutDown_ || !pending_ || pending_->ticket != ticket;
        });
    }
}

void ClickTapWatchdog::shutdown()
{
    {
        std::lock_guard guard(lock_);
        shutDown_ = true;
        // After shutdown, a settle() of the last ticket returns false.
        pending_.reset();
    }
    changed_.notify_all();
}

} // namespace tavirel
