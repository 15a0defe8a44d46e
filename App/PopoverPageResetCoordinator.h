#pragma once

#include "Platform/Time/Scheduler.h"

#include <functional>

namespace tavirel {

namespace PopoverPageResetPolicy {
// How long after the popup closes its page returns to the main page.
inline constexpr double delaySeconds = 10.0;
} // namespace PopoverPageResetPolicy

// Sends the popup back to its main page a while after it closed, unless it opens again meanwhile.
// Main thread only.
class PopoverPageResetCoordinator {
public:
    PopoverPageResetCoordinator(Scheduler& scheduler, std::function<void()> reset,
                                double delaySeconds = PopoverPageResetPolicy::delaySeconds);

    // Arms the reset anew (an armed one is dropped first).
    void scheduleResetAfterClose();
    void cancelPendingReset();
    bool hasPendingReset() const { return pendingReset_ && pendingReset_->isActive(); }
    double delaySeconds() const { return delaySeconds_; }

private:
    Scheduler& scheduler_;
    std::function<void()> reset_;
    double delaySeconds_;
    ScheduledToken pendingReset_;
};

} // namespace tavirel
