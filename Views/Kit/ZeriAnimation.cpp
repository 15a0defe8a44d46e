/*
 * Turns timing curves into progress values and drives single animated numbers from a shared
 * scheduler. zeriTransitionProgress maps elapsed seconds through a Bézier or spring curve, and
 * zeriTransitionLength says when a curve counts as done. ZeriAnimatedValue computes its number
 * from both on every read. While it moves, a repeating timer calls tick, which only ends the timer
 * once the length has passed and calls onFrame.
 */
#include "Views/Kit/ZeriAnimation.h"

#include "Platform/Time/QtScheduler.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

Scheduler* schedulerOverride = nullptr;

// y of a CSS-style cubic Bézier timing curve (0,0)-(x1,y1)-(x2,y2)-(1,1) at x.
double cubicBezier(double x1, double y1, double x2, double y2, double x)
{
    auto curve = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // x(t) rises monotonically for these curves: bisection is exact enough and never diverges.
    double lo = 0, hi = 1, t = x;
    // Sixty halvings narrow t to 2^-60, beyond double precision; for easeInOut at x=0.5, t settles
    // at 0.5 and y is 0.5.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        if (curve(x1, x2, t) < x)
            lo = t;
        else
            hi = t;
    }
    return curve(y1, y2, t);
}

double springProgress(double response, double damping, double t)
{
    const double omega = 2 * M_PI / response;
    const double zeta = std::clamp(damping, 0.0, 1.0);
    // Damping of 1 or more takes the critically damped form; below it the curve oscillates, and
    // damping 0 gives an undamped sine that never settles.
    if (zeta >= 1.0)
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    const double decay = zeta * omega;
    const double omegaD = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-decay * t) * (std::cos(omegaD * t) + decay / omegaD * std::sin(omegaD * t));
}

} // namespace

double zeriTransitionProgress(const ZeriTransition& transition, double elapsed)
{
    if (transition.duration <= 0 || elapsed >= zeriTransitionLength(transition))
        return 1.0;
    if (elapsed <= 0)
        return 0.0;
    const double x = elapsed / transition.duration;
    switch (transition.curve) {
    case ZeriCurve::linear:
        return x;
    case ZeriCurve::easeIn:
        return cubicBezier(0.42, 0, 1, 1, x);
    case ZeriCurve::easeOut:
        return cubicBezier(0, 0, 0.58, 1, x);
    case ZeriCurve::easeInOut:
        return cubicBezier(0.42, 0, 0.58, 1, x);
    case ZeriCurve::spring:
        // A spring takes the elapsed seconds rather than the fraction x, since its duration is the
        // period used inside springProgress.
        return springProgress(transition.duration, transition.damping, elapsed);
    }
    return 1.0;
}

double zeriTransitionLength(const ZeriTransition& transition)
{
    if (transition.duration <= 0)
        return 0;
    if (transition.curve != ZeriCurve::spring)
        return transition.duration;
    // The envelope e^(-ζωt)/sqrt(1-ζ²) bounds the distance from rest; stop once it is under 0.1 %.
    const double omega = 2 * M_PI / transition.duration;
    // The clamp keeps zeta below 1 so sqrt(1-zeta²) stays nonzero. For snappy(0.3): omega≈20.94,
    // zeta 0.85, ln(1000/0.527)≈7.55, divided by 17.8 gives about 0.42 s.
    const double zeta = std::clamp(transition.damping, 0.05, 0.999);
    return std::log(1000.0 / std::sqrt(1 - zeta * zeta)) / (zeta * omega);
}

Scheduler& zeriAnimationScheduler()
{
    return schedulerOverride ? *schedulerOverride : static_cast<Scheduler&>(QtScheduler::shared());
}

void setZeriAnimationScheduler(Scheduler* scheduler)
{
    schedulerOverride = scheduler;
}

std::function<void()> zeriUpdateOnFrame(QWidget* widget)
{
    QPointer<QWidget> weak(widget);
    return [weak] {
        if (weak)
            weak->update();
    };
}

// The scheduler is taken once here, so a later setZeriAnimationScheduler affects only values built
// after it.
ZeriAnimatedValue::ZeriAnimatedValue(double initial, std::function<void()> onFrame)
    : scheduler_(&zeriAnimationScheduler()), onFrame_(std::move(onFrame)), from_(initial), to_(initial)
{
}

double ZeriAnimatedValue::value() const
{
    if (!frames_)
        return to_;
    const double elapsed = scheduler_->uptime().now() - start_;
    const double p = zeriTransitionProgress(transition_, elapsed);
    return from_ + (to_ - from_) * p;
}

bool ZeriAnimatedValue::isAnimating() const
{
    return frames_ != nullptr;
}

void ZeriAnimatedValue::animateTo(double target, const ZeriTransition& transition)
{
    if (target == to_)
        return;
    // Read before to_ changes, so retargeting mid-motion starts from the value shown now rather
    // than from the old origin.
    from_ = value();
    to_ = target;
    transition_ = transition;
    start_ = scheduler_->uptime().now();
    if (zeriTransitionLength(transition) <= 0) {
        jumpTo(target);
        return;
    }
    // A running timer is kept on retarget; tick and value read the new start and transition.
    if (!frames_) {
        std::weak_ptr<int> alive = alive_;
        frames_ = scheduler_->every(frameInterval, 0, [this, alive] {
            // The token dies with this object, so a tick never outlives it; the weak check guards
            // against a tick already queued when the object goes.
            if (!alive.expired())
                tick();
        });
    }
    if (onFrame_)
        onFrame_();
}

void ZeriAnimatedValue::jumpTo(double target)
{
    from_ = target;
    to_ = target;
    frames_.reset();
    if (onFrame_)
        onFrame_();
}

void ZeriAnimatedValue::tick()
{
    // Once the length has passed the timer stops, and onFrame still runs so the resting value is
    // painted.
    if (scheduler_->uptime().now() - start_ >= zeriTransitionLength(transition_)) {
        from_ = to_;
        // Resetting the token inside its own callback is allowed: it only cancels the timer.
        frames_.reset();
    }
    if (onFrame_)
        onFrame_();
}

} // namespace tavirel
