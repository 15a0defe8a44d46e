/*
 * Two schedulers behind one interface: QtScheduler runs work on QTimers owned by the application
 * object, while VirtualScheduler keeps a map of pending entries that only advance() runs. Each
 * hands back an owned token whose cancel or destruction stops the work; virtual tokens reach their
 * scheduler only while a shared liveness flag says it still exists.
 */
#include "Platform/Scheduler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <limits>

namespace tavirel {

namespace {

class QtToken final : public ScheduledWork {
public:
    explicit QtToken(QTimer* timer) : timer_(timer) { }
    ~QtToken() override { QtToken::cancel(); }
    void cancel() override
    {
        if (timer_) {
            timer_->stop();
            // Deleted later rather than at once, since cancel may run from inside the timer's own
            // timeout handler.
            timer_->deleteLater();
            timer_ = nullptr;
        }
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    // QPointer turns null once the timer is deleted, as a fired one-shot timer deletes itself, so
    // isActive then answers false.
    QPointer<QTimer> timer_;
};

int toMilliseconds(double seconds)
{
    // Zero, negative and NaN all become 0 ms; rounding up keeps work from firing early: 1/60 s is
    // 16.67 ms, so 17.
    if (!(seconds > 0))
        return 0;
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), double(std::numeric_limits<int>::max())));
}

} // namespace

ScheduledToken QtScheduler::after(double seconds, std::function<void()> work)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // With the timer as the connection's context, the handler goes away with the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(toMilliseconds(seconds));
    return std::make_unique<QtToken>(timer);
}

ScheduledToken QtScheduler::every(double interval, double tolerance, std::function<void()> work)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    // Qt's coarse timers may slip by about 5 %: close enough to a stated tolerance, and fewer wake-ups.
    timer->setTimerType(tolerance > 0 ? Qt::CoarseTimer : Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(work));
    timer->start(toMilliseconds(interval));
    return std::make_unique<QtToken>(timer);
}

void QtScheduler::nextTurn(std::function<void()> work)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

QtScheduler& QtScheduler::shared()
{
    static QtScheduler scheduler;
    return scheduler;
}

class VirtualScheduler::Token final : public ScheduledWork {
public:
    Token(VirtualScheduler* owner, uint64_t id) : owner_(owner), alive_(owner->alive_), id_(id) { }
    ~Token() override { Token::cancel(); }
    void cancel() override
    {
        // A token outliving its scheduler finds the flag expired or false and touches nothing.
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
    entries_[id] = Entry { now_ + std::max(0.0, seconds), 0.0, std::move(work) };
    return std::make_unique<Token>(this, id);
}

ScheduledToken VirtualScheduler::every(double interval, double, std::function<void()> work)
{
    const uint64_t id = nextId_++;
    // The microsecond floor keeps advance from looping forever on a zero interval.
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
        // Work queued while a batch runs goes into the emptied vector and runs in the next round.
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
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second.due <= target && (next == entries_.end() || it->second.due < next->second.due))
                next = it;
        if (next == entries_.end())
            break;
        now_ = std::max(now_, next->second.due);
        // Copied, and the entry rescheduled or erased, before running, since the work may cancel
        // its own token or add entries. Example: every(0.5) from 1000 with advance(1.2) fires at
        // 1000.5 and 1001.0, then now is 1001.2.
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
