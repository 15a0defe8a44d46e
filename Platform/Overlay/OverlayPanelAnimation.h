#pragma once

#include "Platform/Time/Scheduler.h"

#include <functional>
#include <memory>

namespace tavirel {

// Drives a painted animation of a floating panel from the injected scheduler: while it runs, the
// frame callback gets the seconds elapsed since the start about 60 times a second; when it does not
// run, no timer is pending. Main thread only.
class OverlayPanelAnimation {
public:
    explicit OverlayPanelAnimation(Scheduler& scheduler);
    ~OverlayPanelAnimation();
    OverlayPanelAnimation(const OverlayPanelAnimation&) = delete;
    OverlayPanelAnimation& operator=(const OverlayPanelAnimation&) = delete;

    // Replaces any running animation. `onFrame` runs at once with 0, then on every tick, and last
    // with exactly `duration`, after which the animation stops by itself.
    void start(double duration, std::function<void(double elapsed)> onFrame);
    // Stops without a final frame.
    void stop();
    bool isRunning() const { return static_cast<bool>(ticks_); }

    static constexpr double frameInterval = 1.0 / 60.0;

    // The ease-out timing curve, the cubic Bézier (0, 0)-(0, 0)-(0.58, 1)-(1, 1): progress 0…1 for
    // a fraction 0…1 of the duration (clamped outside).
    static double easeOut(double fraction);

    // A damped spring that brings a value from its start to its end: the mass, stiffness, damping and
    // initial velocity of the platform's spring animations, the velocity in whole distances per second.
    struct Spring {
        double mass = 1;
        double stiffness = 100;
        double damping = 10;
        double initialVelocity = 0;

        // Progress `t` seconds in: 0 at the start, 1 at rest (it may overshoot on the way).
        double progress(double t) const;
        // Seconds until the spring stays within 0.1 % of the distance from rest.
        double settlingDuration() const;
    };

private:
    void tick();

    Scheduler& scheduler_;
    std::function<void(double)> onFrame_;
    double start_ = 0;
    double duration_ = 0;
    ScheduledToken ticks_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tavirel
