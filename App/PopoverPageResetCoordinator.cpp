/*
 * Keeps at most one delayed reset armed: each close cancels the earlier one and arms a fresh timer
 * whose token it holds for cancelling on reopen.
 */
#include "App/PopoverPageResetCoordinator.h"

namespace tavirel {

PopoverPageResetCoordinator::PopoverPageResetCoordinator(Scheduler& scheduler, std::function<void()> reset, double delaySeconds)
    : scheduler_(scheduler)
    , reset_(std::move(reset))
    , delaySeconds_(delaySeconds)
{
}

void PopoverPageResetCoordinator::scheduleResetAfterClose()
{
    cancelPendingReset();
    // The token is this object's: the work cannot outlive it.
    pendingReset_ = scheduler_.after(delaySeconds_, [this] { reset_(); });
}

void PopoverPageResetCoordinator::cancelPendingReset()
{
    // An empty token means nothing was ever armed.
    if (pendingReset_)
        pendingReset_->cancel();
    pendingReset_.reset();
}

} // namespace tavirel
