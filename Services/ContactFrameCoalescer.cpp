#include "Services/ContactFrameCoalescer.h"

#include "Platform/Time/MainQueue.h"

namespace tavirel {

namespace {
// Room for the contacts of any touchpad this program reads, so the buffers never grow.
constexpr size_t bufferedContacts = 16;
} // namespace

ContactFrameCoalescer::ContactFrameCoalescer(const Uptime& uptime)
    : uptime_(uptime)
{
    waiting_.reserve(bufferedContacts);
    taken_.reserve(bufferedContacts);
}

void ContactFrameCoalescer::submit(std::span<const TrackpadContact> frame)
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
        if (empty && padIdle_ && !scheduled_ && !hasWaiting_)
            return;
        waiting_.assign(frame.begin(), frame.end());
        hasWaiting_ = true;
        padIdle_ = empty;
        if (!scheduled_) {
            scheduled_ = true;
            startDrain = true;
        }
    }
    if (startDrain)
        MainQueue::post([](void* self) { static_cast<ContactFrameCoalescer*>(self)->drain(); }, shared_from_this());
}

const ContactFrameCoalescer::Frame* ContactFrameCoalescer::takeLatest()
{
    std::lock_guard lock(lock_);
    if (hasWaiting_) {
        // The buffers trade places, each keeping its storage.
        waiting_.swap(taken_);
        hasWaiting_ = false;
        return &taken_;
    }
    // Cleared under the lock submit() tests, so a frame stored after this always starts a new drain.
    scheduled_ = false;
    return nullptr;
}

void ContactFrameCoalescer::drain()
{
    while (const Frame* frame = takeLatest()) {
        if (deliver)
            deliver(*frame);
    }
}

} // namespace tavirel
