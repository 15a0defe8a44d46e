/*
 * A test port whose run() serves a locked job queue. send() queues an event with a promise and
 * waits on its future. run() pops each job, calls the callback with the lock released and fulfils
 * the promise. invalidate() ends the loop, and any jobs still queued are answered with pass.
 * FakeClickTap hands out such ports only while allowed and counts every attempt.
 */
#include "Platform/Input/FakeClickTap.h"

#include <QThread>

#include <chrono>

namespace tavirel {

namespace {
std::chrono::duration<double> seconds(double s)
{
    return std::chrono::duration<double>(s);
}
} // namespace

void FakeClickTapPort::setEnabled(bool enabled)
{
    std::lock_guard guard(lock_);
    enabled_ = enabled;
    ++setEnabledCount_;
}

void FakeClickTapPort::run()
{
    std::unique_lock guard(lock_);
    // While held, run() does not start; an invalidate() meanwhile makes it end without ever
    // counting as running.
    changed_.wait(guard, [&] { return !held_ || invalidated_; });
    if (invalidated_) {
        ended_ = true;
        changed_.notify_all();
        return;
    }
    running_ = true;
    // Recorded so that a test can check which thread the loop runs on.
    threadName_ = QThread::currentThread()->objectName();
    changed_.notify_all();
    for (;;) {
        changed_.wait(guard, [&] { return invalidated_ || !jobs_.empty(); });
        if (invalidated_)
            break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // The lock is released during the callback, so the callback may call setEnabled(),
        // invalidate() or the getters, which take the same lock.
        guard.unlock();
        job.verdict->set_value(callback_(job.event));
        guard.lock();
    }
    running_ = false;
    ended_ = true;
    // Jobs still queued get pass, so their senders get a verdict at once instead of waiting out
    // the timeout.
    for (Job& job : jobs_)
        job.verdict->set_value(ClickTapVerdict::pass);
    jobs_.clear();
    changed_.notify_all();
}

void FakeClickTapPort::invalidate()
{
    std::lock_guard guard(lock_);
    invalidated_ = true;
    changed_.notify_all();
}

std::optional<ClickTapVerdict> FakeClickTapPort::send(const ClickTapEvent& event, double timeoutSeconds)
{
    auto promise = std::make_shared<std::promise<ClickTapVerdict>>();
    auto future = promise->get_future();
    {
        std::lock_guard guard(lock_);
        // Before run() has started there is no verdict either, so a test calls waitUntilRunning()
        // before its first send().
        if (!running_ || invalidated_)
            return std::nullopt;
        // A disabled tap answers here without queuing, so the callback never sees the event.
        if (!enabled_)
            return ClickTapVerdict::pass;
        jobs_.push_back({ event, promise });
    }
    changed_.notify_all();
    // On timeout the job stays queued; its promise lives on in the queue and is answered later
    // with no one reading it.
    if (future.wait_for(seconds(timeoutSeconds)) != std::future_status::ready)
        return std::nullopt;
    return future.get();
}

bool FakeClickTapPort::waitUntilRunning(double timeoutSeconds)
{
    std::unique_lock guard(lock_);
    // False also when run() has already ended, since `running_` is then false again.
    return changed_.wait_for(guard, seconds(timeoutSeconds), [&] { return running_; });
}

void FakeClickTapPort::holdRun(bool hold)
{
    std::lock_guard guard(lock_);
    held_ = hold;
    changed_.notify_all();
}

bool FakeClickTapPort::isEnabled() const
{
    std::lock_guard guard(lock_);
    return enabled_;
}

bool FakeClickTapPort::isInvalidated() const
{
    std::lock_guard guard(lock_);
    return invalidated_;
}

bool FakeClickTapPort::isRunning() const
{
    std::lock_guard guard(lock_);
    return running_;
}

bool FakeClickTapPort::hasRunEnded() const
{
    std::lock_guard guard(lock_);
    return ended_;
}

int FakeClickTapPort::setEnabledCount() const
{
    std::lock_guard guard(lock_);
    return setEnabledCount_;
}

QString FakeClickTapPort::runThreadName() const
{
    std::lock_guard guard(lock_);
    return threadName_;
}

std::shared_ptr<ClickTapPort> FakeClickTap::create(Callback callback)
{
    std::lock_guard guard(lock_);
    // Counts refused attempts too; successfulCreateCount() counts only the ports made.
    ++createCount_;
    if (!allowed_)
        return nullptr;
    ++successfulCreateCount_;
    // Each success makes a fresh port and replaces `lastPort_`; earlier ports live on while their
    // holders keep them.
    lastPort_ = std::make_shared<FakeClickTapPort>(std::move(callback));
    return lastPort_;
}

double FakeClickTap::secondsSinceLastKeyDown() const
{
    std::lock_guard guard(lock_);
    return secondsSinceKeyDown_;
}

void FakeClickTap::setAllowed(bool allowed)
{
    std::lock_guard guard(lock_);
    allowed_ = allowed;
}

void FakeClickTap::setSecondsSinceLastKeyDown(double seconds)
{
    std::lock_guard guard(lock_);
    secondsSinceKeyDown_ = seconds;
}

int FakeClickTap::createCount() const
{
    std::lock_guard guard(lock_);
    return createCount_;
}

int FakeClickTap::successfulCreateCount() const
{
    std::lock_guard guard(lock_);
    return successfulCreateCount_;
}

std::shared_ptr<FakeClickTapPort> FakeClickTap::lastPort() const
{
    std::lock_guard guard(lock_);
    return lastPort_;
}

} // namespace tavirel
