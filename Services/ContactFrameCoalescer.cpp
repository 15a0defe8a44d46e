#include "Services/ContactFrameCoalescer.h"

#include "Platform/Time/MainQueue.h"

namespace tavirel {

ContactFrameCoalescer::ContactFrameCoalescer(const Uptime& uptime)
    : uptime_(uptime)
{
}

void ContactFrameCoalescer::submit(Frame frame)
{
    // Counted here, on the reader thread, so the click history is current for the click-tap thread
    // without waiting for the main thread; also for a frame dropped below.
    int64_t count = 0;
    for (const auto& contact : frame) {
        if (contact.isUsable() && !contact.isPalmLike())
            ++count;
    }
    if (onFrameCount)
        onFrameCount(count, uptime_.now());

    const bool empty = frame.empty();
    bool startDrain = false;
    {
        std::lock_guard lock(lock_);
        if (empty && padIdle_ && !scheduled_ && !latest_)
            return;
        latest_ = std::move(frame);
        padIdle_ = empty;
        if (!scheduled_) {
            scheduled_ = true;
            startDrain = true;
        }
    }
    if (startDrain)
        MainQueue::post([self = shared_from_this()] { self->drain(); });
}

std::optional<ContactFrameCoalescer::Frame> ContactFrameCoalescer::takeLatest()
{
    std::lock_guard lock(lock_);
    if (latest_) {
        std::optional<Frame> frame = std::move(latest_);
        latest_.reset();
        return frame;
    }
    // Cleared under the lock submit() tests, so a frame stored after this always starts a new drain.
    scheduled_ = false;
    return std::nullopt;
}

void ContactFrameCoalescer::drain()
{
    while (auto frame = takeLatest()) {
        if (deliver)
            deliver(*frame);
    }
}

} // namespace tavirel
