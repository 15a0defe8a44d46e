#pragma once

#include "Platform/Time/Scheduler.h"

#include <functional>
#include "Platform/Time/VirtualScheduler.h"

class QWidget;

namespace tavirel {

// The timing curves the kit animates with.
enum class ZeriCurve {
    linear,
    easeIn,    // cubic Bézier (0.42, 0, 1, 1)
    easeOut,   // cubic Bézier (0, 0, 0.58, 1)
    easeInOut, // cubic Bézier (0.42, 0, 0.58, 1)
    spring,    // damped spring: `duration` is its response (period), `damping` its damping fraction
};

struct ZeriTransition {
    ZeriCurve curve = ZeriCurve::easeInOut;
    double duration = 0.25;
    double damping = 1.0; // springs only

    static ZeriTransition linear(double seconds) { return { ZeriCurve::linear, seconds, 1.0 }; }
    static ZeriTransition easeIn(double seconds) { return { ZeriCurve::easeIn, seconds, 1.0 }; }
    static ZeriTransition easeOut(double seconds) { return { ZeriCurve::easeOut, seconds, 1.0 }; }
    static ZeriTransition easeInOut(double seconds) { return { ZeriCurve::easeInOut, seconds, 1.0 }; }
    // The quick, bounce-free spring: response `seconds`, damping fraction 0.85, no blending.
    static ZeriTransition snappy(double seconds = 0.3) { return { ZeriCurve::spring, seconds, 0.85 }; }
    // A spring with the given response (seconds) and damping fraction.
    static ZeriTransition spring(double response, double damping) { return { ZeriCurve::spring, response, damping }; }

    bool operator==(const ZeriTransition&) const = default;
};

// Progress (0 at the start, 1 at rest) of a transition `elapsed` seconds after it began.
double zeriTransitionProgress(const ZeriTransition& transition, double elapsed);
// How long the transition runs before it rests at 1 (a spring: until within 0.1 % of rest).
double zeriTransitionLength(const ZeriTransition& transition);

// The scheduler that drives the kit's animations: the Qt event loop's, unless replaced (tests drive
// animations through a VirtualScheduler; null restores the default).
Scheduler& zeriAnimationScheduler();
void setZeriAnimationScheduler(Scheduler* scheduler);

// An onFrame callback that repaints `widget` while it lives (holds it weakly).
std::function<void()> zeriUpdateOnFrame(QWidget* widget);

// One number that moves to its targets over time. The value is computed from the scheduler's clock
// when read, so a test can advance virtual time and read the value in between; while it moves,
// `onFrame` runs about 60 times a second (to repaint).
class ZeriAnimatedValue {
public:
    explicit ZeriAnimatedValue(double initial, std::function<void()> onFrame = { });
    ZeriAnimatedValue(const ZeriAnimatedValue&) = delete;
    ZeriAnimatedValue& operator=(const ZeriAnimatedValue&) = delete;

    // Moves from the value shown now to `target`. A target equal to the current one is kept as is.
    void animateTo(double target, const ZeriTransition& transition);
    // Shows `target` at once, stopping any motion.
    void jumpTo(double target);

    double value() const;
    double target() const { return to_; }
    bool isAnimating() const;
    // The transition of the motion under way, or of the last one.
    const ZeriTransition& transition() const { return transition_; }

    static constexpr double frameInterval = 1.0 / 60.0;

private:
    void tick();

    Scheduler* scheduler_ = nullptr;
    std::function<void()> onFrame_;
    double from_;
    double to_;
    double start_ = 0;
    ZeriTransition transition_;
    ScheduledToken frames_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tavirel
