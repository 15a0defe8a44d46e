/*
 * Implements the Scheduler on the Qt event loop. after() and every() each make a QTimer owned by
 * the application object and return a QtToken holding a guarded pointer to it. Whichever deletes
 * the timer first, the token or the timer's own timeout, the other then sees null. nextTurn()
 * queues work on the application object without a timer.
 */
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/Scheduler.h"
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
            // deleteLater, not delete, so cancelling from inside the timer's own timeout handler
            // does not destroy the object still emitting.
            timer_->deleteLater();
            timer_ = nullptr;
        }
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

int toMilliseconds(double seconds)
{
    // Zero, negative and NaN all fail this test and give 0 ms, so the work runs on the next loop
    // pass.
    if (!(seconds > 0))
        return 0;
    // Rounds up so work never runs early: 0.0012 s gives 2 ms. Huge values clamp to INT_MAX before
    // the cast.
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), double(std::numeric_limits<int>::max())));
}

} // namespace

ScheduledToken QtScheduler::after(double seconds, std::function<void()> work)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // The timer is the connection's context, so the connection ends with it. A fired one-shot
    // timer deletes itself later.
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

} // namespace tavirel
