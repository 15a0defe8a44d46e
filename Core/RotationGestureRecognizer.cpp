#include "Core/RotationGestureRecognizer.h"

#include <cmath>
#include <numbers>

namespace tavirel {

namespace {

double length(double x, double y) { return std::sqrt(x * x + y * y); }

bool isFinite(const TwoFingerSample& s)
{
    return std::isfinite(s.firstX) && std::isfinite(s.firstY) && std::isfinite(s.secondX)
        && std::isfinite(s.secondY);
}

} // namespace

RotationGestureRecognizer::RotationGestureRecognizer(const Thresholds& thresholds)
    : thresholds_(thresholds)
{
}

void RotationGestureRecognizer::reset()
{
    previous_.reset();
    previousAngle_.reset();
    accumulatedDegrees_ = 0;
}

std::optional<double> RotationGestureRecognizer::add(const TwoFingerSample& sample)
{
    // A NaN would otherwise pass every test below and poison the accumulator for the rest of the gesture.
    if (!isFinite(sample)) {
        reset();
        return std::nullopt;
    }
    const double dx = sample.secondX - sample.firstX;
    const double dy = sample.secondY - sample.firstY;
    const double angle = std::atan2(dy, dx);
    const double distance = length(dx, dy);

    const std::optional<double> result = evaluate(sample, angle, distance);

    // Every sample becomes the reference for the next angle change, rejected ones included.
    previous_ = sample;
    previousAngle_ = angle;
    return result;
}

std::optional<double> RotationGestureRecognizer::evaluate(const TwoFingerSample& sample, double angle,
                                                          double distance)
{
    constexpr double pi = std::numbers::pi;
    if (!previous_ || !previousAngle_)
        return std::nullopt;
    const TwoFingerSample& prev = *previous_;

    double delta = angle - *previousAngle_;
    while (delta > pi)
        delta -= 2 * pi;
    while (delta < -pi)
        delta += 2 * pi;

    if (distance < thresholds_.minRadius) {
        accumulatedDegrees_ = 0;
        return std::nullopt;
    }

    const double degrees = delta * 180.0 / pi;
    if (std::fabs(degrees) >= jumpDegrees) {
        accumulatedDegrees_ = 0;
        return std::nullopt;
    }

    // Too little turn to tell from jitter; what was collected so far stays.
    if (std::fabs(delta) < thresholds_.minFrameRotation)
        return std::nullopt;

    const double previousDistance = length(prev.secondX - prev.firstX, prev.secondY - prev.firstY);
    if (std::fabs(distance - previousDistance) > thresholds_.pinchRatio * distance * std::fabs(delta)) {
        accumulatedDegrees_ = 0;
        return std::nullopt;
    }

    const double m1x = sample.firstX - prev.firstX;
    const double m1y = sample.firstY - prev.firstY;
    const double m2x = sample.secondX - prev.secondX;
    const double m2y = sample.secondY - prev.secondY;
    const double common = length((m1x + m2x) / 2, (m1y + m2y) / 2);
    const double relative = length((m1x - m2x) / 2, (m1y - m2y) / 2);
    if (common >= thresholds_.translationFloor && common > thresholds_.translationRatio * relative) {
        accumulatedDegrees_ = 0;
        return std::nullopt;
    }

    const double move1 = length(m1x, m1y);
    const double move2 = length(m2x, m2y);
    if (move1 >= thresholds_.moveFloor && move2 >= thresholds_.moveFloor) {
        const double cosine = (m1x * m2x + m1y * m2y) / (move1 * move2);
        if (cosine > thresholds_.parallelCosine) {
            accumulatedDegrees_ = 0;
            return std::nullopt;
        }
    }

    accumulatedDegrees_ += degrees;
    if (std::fabs(accumulatedDegrees_) >= thresholds_.emitDegrees) {
        const double emitted = accumulatedDegrees_;
        accumulatedDegrees_ = 0;
        return emitted;
    }
    return std::nullopt;
}

} // namespace tavirel
