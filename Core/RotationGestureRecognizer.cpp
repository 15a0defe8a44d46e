#include "Core/RotationGestureRecognizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavirel {

namespace {

constexpr double pi = std::numbers::pi;
// The jitter estimate follows about this many of the latest samples.
constexpr double jitterMemory = 64;
// While an estimate rests on few samples it may be far too low: it is taken larger by this many times
// itself, divided by the number of samples it rests on.
constexpr double jitterDoubt = 4;
// Second differences seen before the midpoint's steps no longer stand in for them.
constexpr std::size_t jitterSettled = 16;
// A single difference teaches at most this much (normalised units), so that a finger that jumps or a
// sudden slide does not make the pad look jittery for long.
constexpr double jitterLesson = 0.02;
// The mean absolute value of a normal spread is √(2/π) of its standard deviation: this is √(π/2).
constexpr double deviationPerMeanAbsolute = 1.2533141373155003;

double length(double x, double y) { return std::sqrt(x * x + y * y); }

bool isFinite(const TwoFingerSample& s)
{
    return std::isfinite(s.firstX) && std::isfinite(s.firstY) && std::isfinite(s.secondX)
        && std::isfinite(s.secondY);
}

// An angle change brought into [-π, π].
double wrapped(double delta)
{
    while (delta > pi)
        delta -= 2 * pi;
    while (delta < -pi)
        delta += 2 * pi;
    return delta;
}

} // namespace

RotationGestureRecognizer::RotationGestureRecognizer(const Thresholds& thresholds)
    : thresholds_(thresholds)
{
}

void RotationGestureRecognizer::reset()
{
    referenceCount_ = 0;
    newest_ = 0;
    accumulatedDegrees_ = 0;
    jitter_.restartPair();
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
    const Line line { sample, std::atan2(dy, dx), length(dx, dy) };
    jitterNow_ = jitter_.estimate(sample);
    const std::optional<double> emitted = evaluate(line);
    // Learned after judging the sample: a drag's sudden start would otherwise pass for jitter and hide
    // the drag from its own tests.
    jitter_.learn(sample);
    return emitted;
}

std::optional<double> RotationGestureRecognizer::evaluate(const Line& line)
{
    if (referenceCount_ == 0) {
        remember(line, true);
        return std::nullopt;
    }
    const double delta = wrapped(line.angle - reference().angle);

    if (line.distance < thresholds_.minRadius) {
        accumulatedDegrees_ = 0;
        remember(line, false);
        return std::nullopt;
    }

    const double degrees = delta * 180.0 / pi;
    if (std::fabs(degrees) >= jumpDegrees) {
        // Most likely the fingers swapped places: what came before cannot be compared with what follows.
        accumulatedDegrees_ = 0;
        remember(line, true);
        return std::nullopt;
    }

    // Too little turn since the reference to tell from jitter yet. The reference stays, so a slow turn
    // keeps adding up until it counts; what was collected so far stays too.
    if (std::fabs(delta) < countingTurn(line))
        return std::nullopt;

    if (!looksLikeTwist(line)) {
        accumulatedDegrees_ = 0;
        remember(line, false);
        return std::nullopt;
    }

    remember(line, false);
    accumulatedDegrees_ += degrees;
    if (std::fabs(accumulatedDegrees_) >= thresholds_.emitDegrees) {
        const double emitted = accumulatedDegrees_;
        accumulatedDegrees_ = 0;
        return emitted;
    }
    return std::nullopt;
}

// The smallest turn since the reference that counts: the dead band, or what the jitter of both fingers
// across the line could turn it by between two samples, several times over.
double RotationGestureRecognizer::countingTurn(const Line& line) const
{
    const double across = std::hypot(jitterNow_.x * std::sin(line.angle), jitterNow_.y * std::cos(line.angle));
    const double jitterTurn = 2 * across / line.distance;
    return std::max(thresholds_.minFrameRotation, turnJitters * jitterTurn);
}

// The pinch, drag and parallel-slide tests, in this order, against the baseline.
bool RotationGestureRecognizer::looksLikeTwist(const Line& line) const
{
    const double jitter = std::max(jitterNow_.x, jitterNow_.y);
    const Line& far = baseline(line, std::max(pinchBaselineSpan, pinchBaselineJitters * jitter));
    const double turn = wrapped(line.angle - far.angle);
    if (std::fabs(line.distance - far.distance) > thresholds_.pinchRatio * line.distance * std::fabs(turn))
        return false;

    const TwoFingerSample& now = line.sample;
    const TwoFingerSample& then = baseline(line, std::max(baselineSpan, baselineJitters * jitter)).sample;
    const double m1x = now.firstX - then.firstX;
    const double m1y = now.firstY - then.firstY;
    const double m2x = now.secondX - then.secondX;
    const double m2y = now.secondY - then.secondY;
    const double common = length((m1x + m2x) / 2, (m1y + m2y) / 2);
    const double relative = length((m1x - m2x) / 2, (m1y - m2y) / 2);
    if (common >= thresholds_.translationFloor && common > thresholds_.translationRatio * relative)
        return false;

    const double move1 = length(m1x, m1y);
    const double move2 = length(m2x, m2y);
    if (move1 >= thresholds_.moveFloor && move2 >= thresholds_.moveFloor) {
        const double cosine = (m1x * m2x + m1y * m2y) / (move1 * move2);
        if (cosine > thresholds_.parallelCosine)
            return false;
    }
    return true;
}

// The newest reference from which the fingers moved relative to each other (half the change of the line
// between them) by at least the span, else the oldest kept.
const RotationGestureRecognizer::Line& RotationGestureRecognizer::baseline(const Line& line, double span) const
{
    const double dx = line.sample.secondX - line.sample.firstX;
    const double dy = line.sample.secondY - line.sample.firstY;
    std::size_t index = newest_;
    for (std::size_t i = 0; i < referenceCount_; ++i) {
        index = (newest_ + baselineCount - i) % baselineCount;
        const TwoFingerSample& then = references_[index].sample;
        const double changeX = dx - (then.secondX - then.firstX);
        const double changeY = dy - (then.secondY - then.firstY);
        if (changeX * changeX + changeY * changeY >= 4 * span * span)
            break;
    }
    return references_[index];
}

void RotationGestureRecognizer::remember(const Line& line, bool restart)
{
    if (restart) {
        newest_ = 0;
        referenceCount_ = 0;
    } else {
        newest_ = (newest_ + 1) % baselineCount;
    }
    references_[newest_] = line;
    referenceCount_ = std::min(referenceCount_ + 1, baselineCount);
}

void RotationGestureRecognizer::Jitter::restartPair()
{
    midpoints_ = 0;
    steps_ = { };
}

void RotationGestureRecognizer::Jitter::learn(const TwoFingerSample& sample)
{
    const double x = (sample.firstX + sample.secondX) / 2;
    const double y = (sample.firstY + sample.secondY) / 2;
    if (midpoints_ >= 1)
        steps_.add(std::fabs(x - previousX_[0]), std::fabs(y - previousY_[0]));
    if (midpoints_ == 2)
        secondDifferences_.add(std::fabs(x - 2 * previousX_[0] + previousX_[1]),
            std::fabs(y - 2 * previousY_[0] + previousY_[1]));
    previousX_ = { x, previousX_[0] };
    previousY_ = { y, previousY_[0] };
    midpoints_ = std::min<std::size_t>(midpoints_ + 1, 2);
}

// The midpoint's jitter is a finger's over √2. Its second difference spreads √6 times as wide as the
// midpoint, so a finger's jitter is the second difference's over √3; a step spreads √2 times as wide as
// the midpoint, as wide as a finger's jitter.
RotationGestureRecognizer::Deviation RotationGestureRecognizer::Jitter::estimate(const TwoFingerSample& judged) const
{
    const auto generous = [](const Mean& mean, double scale) {
        const double doubt = 1 + jitterDoubt / static_cast<double>(mean.count);
        return Deviation { mean.x * scale * doubt, mean.y * scale * doubt };
    };
    Deviation deviation;
    if (secondDifferences_.count > 0)
        deviation = generous(secondDifferences_, deviationPerMeanAbsolute / std::sqrt(3.0));
    if (secondDifferences_.count < jitterSettled && midpoints_ > 0) {
        Mean steps = steps_;
        if (steps.count == 0)
            steps.add(std::fabs((judged.firstX + judged.secondX) / 2 - previousX_[0]),
                std::fabs((judged.firstY + judged.secondY) / 2 - previousY_[0]));
        const Deviation fromSteps = generous(steps, deviationPerMeanAbsolute);
        deviation = { std::max(deviation.x, fromSteps.x), std::max(deviation.y, fromSteps.y) };
    }
    return deviation;
}

void RotationGestureRecognizer::Jitter::Mean::add(double absoluteX, double absoluteY)
{
    ++count;
    const double weight = 1.0 / std::min(static_cast<double>(count), jitterMemory);
    x += weight * (std::min(absoluteX, jitterLesson) - x);
    y += weight * (std::min(absoluteY, jitterLesson) - y);
}

} // namespace tavirel
