#include "Platform/Overlay/OverlayPanelAnimation.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

OverlayPanelAnimation::OverlayPanelAnimation(Scheduler& scheduler) : scheduler_(scheduler) { }

OverlayPanelAnimation::~OverlayPanelAnimation() = default;

void OverlayPanelAnimation::start(double duration, std::function<void(double elapsed)> onFrame)
{
    stop();
    onFrame_ = std::move(onFrame);
    start_ = scheduler_.uptime().now();
    duration_ = std::max(0.0, duration);
    if (duration_ <= 0) {
        auto frame = std::move(onFrame_);
        if (frame)
            frame(0);
        return;
    }
    std::weak_ptr<int> alive = alive_;
    ticks_ = scheduler_.every(frameInterval, 0, [this, alive] {
        if (alive.lock())
            tick();
    });
    if (onFrame_)
        onFrame_(0);
}

void OverlayPanelAnimation::stop()
{
    ticks_.reset();
    onFrame_ = nullptr;
}

void OverlayPanelAnimation::tick()
{
    const double elapsed = scheduler_.uptime().now() - start_;
    if (elapsed < duration_) {
        if (onFrame_)
            onFrame_(elapsed);
        return;
    }
    // The last frame shows the end state exactly, then nothing more is pending.
    auto frame = std::move(onFrame_);
    stop();
    if (frame)
        frame(duration_);
}

double OverlayPanelAnimation::easeOut(double fraction)
{
    if (!(fraction > 0))
        return 0;
    if (fraction >= 1)
        return 1;
    const double x = fraction;
    // With control points (0, 0) and (0.58, 1), x(s) rises monotonically, so bisection finds the
    // curve parameter s for any x; y(s) is the progress.
    auto bezier = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 50; ++i) {
        const double mid = (lo + hi) / 2;
        (bezier(0.0, 0.58, mid) < x ? lo : hi) = mid;
    }
    return bezier(0.0, 1.0, (lo + hi) / 2);
}

// The displacement from rest x(t) = e^(−ζω₀t)(A cos ω_d t + B sin ω_d t) with x(0) = −1 (the whole
// distance still to go) and x'(0) = the initial velocity; progress is 1 + x.
double OverlayPanelAnimation::Spring::progress(double t) const
{
    if (t <= 0)
        return 0;
    const double omega0 = std::sqrt(stiffness / mass);
    const double zeta = damping / (2 * std::sqrt(stiffness * mass));
    const double v0 = initialVelocity;
    if (zeta < 1) {
        const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
        const double a = -1;
        const double b = (v0 + zeta * omega0 * a) / omegaD;
        return 1 + std::exp(-zeta * omega0 * t) * (a * std::cos(omegaD * t) + b * std::sin(omegaD * t));
    }
    // Critically damped or overdamped springs creep in without overshoot; the critical form
    // x(t) = (A + Bt)e^(−ω₀t) is a close enough stand-in for both.
    const double a = -1;
    const double b = v0 + omega0 * a;
    return 1 + (a + b * t) * std::exp(-omega0 * t);
}

double OverlayPanelAnimation::Spring::settlingDuration() const
{
    const double omega0 = std::sqrt(stiffness / mass);
    const double zeta = damping / (2 * std::sqrt(stiffness * mass));
    const double decay = std::min(zeta, 1.0) * omega0;
    if (decay <= 0)
        return 0;
    // The envelope of the displacement starts at the amplitude of the oscillation.
    double amplitude = 1;
    if (zeta < 1) {
        const double omegaD = omega0 * std::sqrt(1 - zeta * zeta);
        const double b = (initialVelocity - zeta * omega0) / omegaD;
        amplitude = std::sqrt(1 + b * b);
    }
    return std::log(amplitude / 0.001) / decay;
}

} // namespace tavirel
