/*
 * Installs a click tap whose callback holds the interceptor only weakly and runs the tap's loop on
 * its own thread. There each left-button down is decided from settings the main thread writes
 * under one mutex. A swallowed down sets a flag that drops the next up, so the application sees
 * neither half of the click. stop() disables and invalidates the port, which ends the loop, then
 * joins that thread, or detaches it when called from the thread itself.
 */
#include "Services/MouseClickInterceptor.h"

#include "Platform/Log/Log.h"

#include <QThread>

#include <pthread.h>

namespace tavirel {

namespace {
constexpr const char* clickInterceptorLog = "ClickTap";
}

std::shared_ptr<MouseClickInterceptor> MouseClickInterceptor::create(ClickTap& tap, const Uptime& uptime)
{
    return std::shared_ptr<MouseClickInterceptor>(new MouseClickInterceptor(tap, uptime));
}

MouseClickInterceptor::~MouseClickInterceptor()
{
    // Only reached once no tap thread holds us; that thread may be the one releasing the last hold.
    if (tapThread_.joinable()) {
        // Joining the current thread would throw, so the tap thread instead runs out detached.
        if (tapThread_.get_id() == std::this_thread::get_id())
            tapThread_.detach();
        else
            tapThread_.join();
    }
}

bool MouseClickInterceptor::isActive() const
{
    std::lock_guard guard(lock_);
    return active_;
}

void MouseClickInterceptor::setKeyDownTimestampHolder(std::shared_ptr<KeyDownTimestampHolder> holder)
{
    std::lock_guard guard(lock_);
    keyDownTimestamp_ = std::move(holder);
}

void MouseClickInterceptor::setClickSnapshotConsumer(ClickSnapshotConsumer consumer)
{
    std::lock_guard guard(lock_);
    clickSnapshotConsumer_ = std::move(consumer);
}

void MouseClickInterceptor::updateClickState(bool enabled, bool firesMedia, double lastSyntheticActionTime)
{
    std::lock_guard guard(lock_);
    interceptEnabled_ = enabled;
    firesMedia_ = firesMedia;
    lastSyntheticActionTime_ = lastSyntheticActionTime;
}

bool MouseClickInterceptor::start()
{
    {
        std::lock_guard guard(lock_);
        // An installed tap makes a second start() a no-op that reports success.
        if (eventTap_)
            return true;
    }
    std::weak_ptr<MouseClickInterceptor> weak = weak_from_this();
    // The callback keeps only a weak reference, so the port never keeps the interceptor alive;
    // once it is gone every event passes.
    std::shared_ptr<ClickTapPort> port = tap_.create([weak](const ClickTapEvent& event) {
        const auto self = weak.lock();
        return self ? self->handle(event) : ClickTapVerdict::pass;
    });
    if (!port) {
        Log::error(clickInterceptorLog,
            QStringLiteral("Could not grab the pointer's clicks (another program holds them?) — three-finger clicks won't be suppressed"));
        return false;
    }
    {
        std::lock_guard guard(lock_);
        eventTap_ = port;
        active_ = true;
    }
    // Assigning to a still-joinable std::thread terminates the program, so a previous thread is
    // joined first.
    if (tapThread_.joinable())
        tapThread_.join();
    tapThread_ = std::thread([weak, port] {
        // The strong reference taken here keeps the interceptor alive for the whole loop and is
        // released only after run() returns.
        const auto self = weak.lock();
        if (!self)
            return;
        QThread::currentThread()->setObjectName(QString::fromLatin1(threadName));
        // The kernel keeps 15 characters of a thread name; the tail is the telling part.
        pthread_setname_np(pthread_self(), "tavirel-clktap");
        port->setEnabled(true);
        port->run();
    });
    Log::info(clickInterceptorLog, QStringLiteral("Mouse click interceptor installed on dedicated thread"));
    return true;
}

void MouseClickInterceptor::stop()
{
    std::shared_ptr<ClickTapPort> port;
    {
        std::lock_guard guard(lock_);
        port = std::move(eventTap_);
        eventTap_.reset();
        active_ = false;
        // Cleared so a later start() does not drop an up whose down was never swallowed.
        swallowNextUp_ = false;
    }
    if (port) {
        port->setEnabled(false);
        // Also ends a thread that has not reached its loop yet: run() returns at once after this.
        port->invalidate();
    }
    // When stop() runs on the tap thread itself, joining would throw, so it detaches instead.
    if (tapThread_.joinable()) {
        if (tapThread_.get_id() == std::this_thread::get_id())
            tapThread_.detach();
        else
            tapThread_.join();
    }
}

ClickTapVerdict MouseClickInterceptor::handle(const ClickTapEvent& event)
{
    switch (event.type) {
    case ClickTapEventType::leftMouseDown:
        return handleDown();
    case ClickTapEventType::leftMouseUp: {
        std::lock_guard guard(lock_);
        // Only the up following a swallowed down is dropped; clearing the flag pairs exactly one
        // up with each such down.
        if (swallowNextUp_) {
            swallowNextUp_ = false;
            return ClickTapVerdict::drop;
        }
        return ClickTapVerdict::pass;
    }
    case ClickTapEventType::tapDisabledByTimeout:
    case ClickTapEventType::tapDisabledByUserInput: {
        std::shared_ptr<ClickTapPort> port;
        {
            std::lock_guard guard(lock_);
            // The port is copied under the lock and re-enabled outside it, so the platform call
            // never runs while the mutex is held.
            port = eventTap_;
        }
        if (port)
            port->setEnabled(true);
        return ClickTapVerdict::pass;
    }
    }
    // Any other event type passes.
    return ClickTapVerdict::pass;
}

ClickTapVerdict MouseClickInterceptor::handleDown()
{
    const double now = uptime_.now();
    bool enabled;
    bool firesMedia;
    double lastSynthetic;
    ClickSnapshotConsumer consumer;
    std::shared_ptr<KeyDownTimestampHolder> holder;
    {
        // All settings are read in one locked block, so the decision uses values from a single
        // updateClickState call.
        std::lock_guard guard(lock_);
        enabled = interceptEnabled_;
        consumer = clickSnapshotConsumer_;
        lastSynthetic = lastSyntheticActionTime_;
        holder = keyDownTimestamp_;
        firesMedia = firesMedia_;
    }
    // Without a consumer no snapshot exists, so the click passes and nothing is consumed.
    if (!consumer)
        return ClickTapVerdict::pass;
    // Every down consumes the snapshot of its moment, whether or not interception is on.
    const ThreeFingerClickContactHistory::Snapshot snapshot = consumer(now);
    if (!enabled)
        return ClickTapVerdict::pass;
    if (!snapshot.qualifies(now, 3))
        return ClickTapVerdict::pass;
    // A key-down holder, when set, gives the time since the last key; for example, now 100.0 and a
    // stored 99.7 yield 0.3 seconds. Without a holder, the tap is asked instead.
    const double secondsSinceKeyDown = holder ? now - holder->timestamp() : tap_.secondsSinceLastKeyDown();
    if (!inputGuard_.allowsGesture(secondsSinceKeyDown, now - lastSynthetic))
        return ClickTapVerdict::pass;
    {
        // The flag is set before reporting, so the matching up is dropped whatever the callback
        // does.
        std::lock_guard guard(lock_);
        swallowNextUp_ = true;
    }
    onThreeFingerClick(firesMedia);
    return ClickTapVerdict::drop;
}

} // namespace tavirel
