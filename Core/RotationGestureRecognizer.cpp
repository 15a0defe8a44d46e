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

// The point at `at` of the line from the first finger (0) to the second (1).
struct Point {
    double x = 0;
    double y = 0;
};

Point pointOf(const TwoFingerSample& s, double at)
{
    return { s.firstX + at * (s.secondX - s.firstX), s.firstY + at * (s.secondY - s.firstY) };
}

// How much narrower one finger's jitter spreads than the point at `at` when both fingers jitter alike: one
// over its weights' length. Runs for every sample, so the commonest points, the middle and either finger,
// skip the square root.
double perSpreadAt(double at)
{
    if (at == 0.5)
        return std::numbers::sqrt2;
    if (at == 0 || at == 1)
        return 1;
    return 1 / std::sqrt((1 - at) * (1 - at) + at * at);
}

// Where on the line the pair turned about between two samples: the point of the segment between the
// fingers that moved least, if it moved less than half as far as the middle did; else the middle. A twist
// of both fingers leaves the middle still, a turn about a resting finger that finger; a slide moves every
// point alike, and the middle stands for them all. Nothing when the fingers did not move relative to each
// other at all (a turn that came back to where it was).
std::optional<double> stillPoint(const TwoFingerSample& then, const TwoFingerSample& now)
{
    const double ax = now.firstX - then.firstX;
    const double ay = now.firstY - then.firstY;
    const double dx = (now.secondX - then.secondX) - ax;
    const double dy = (now.secondY - then.secondY) - ay;
    const double relative = dx * dx + dy * dy;
    if (relative == 0)
        return std::nullopt;
    const double toward = -(ax * dx + ay * dy);
    const double at = toward <= 0 ? 0.0 : toward >= relative ? 1.0 : toward / relative;
    const double leastX = ax + at * dx;
    const double leastY = ay + at * dy;
    const double middleX = ax + dx / 2;
    const double middleY = ay + dy / 2;
    // Squared lengths: the least moved under half as far as the middle.
    return 4 * (leastX * leastX + leastY * leastY) < middleX * middleX + middleY * middleY ? at : 0.5;
}

// How far the point at `at` moved between two samples on the axis where it moved further. Steps stand in
// for the jitter only while few second differences were seen; one step tells nothing of how the jitter
// divides between the axes, so both take the larger.
double largerStep(const TwoFingerSample& then, const TwoFingerSample& now, double at)
{
    const Point before = pointOf(then, at);
    const Point after = pointOf(now, at);
    return std::max(std::fabs(after.x - before.x), std::fabs(after.y - before.y));
}

// How far either finger moved along the line between them: a turn about any point of the line moves the
// fingers across it, so this is jitter (or a pinch or a slide along the line, which no turn is anyway).
double alongLineStep(const TwoFingerSample& then, const TwoFingerSample& now)
{
    const double dx = now.secondX - now.firstX;
    const double dy = now.secondY - now.firstY;
    const double distance = length(dx, dy);
    if (distance == 0)
        return 0;
    const double first = ((now.firstX - then.firstX) * dx + (now.firstY - then.firstY) * dy) / distance;
    const double second = ((now.secondX - then.secondX) * dx + (now.secondY - then.secondY) * dy) / distance;
    return std::max(std::fabs(first), std::fabs(second));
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
        // Most likely the fingers swapped places: what came before cannot be compared with what follows,
        // neither by the turn nor by the jitter.
        accumulatedDegrees_ = 0;
        jitter_.restartPair();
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
    // Across the line the jitter is x·sin + y·cos of the line's angle; the sine and cosine are the line's
    // own components over its length.
    const double dx = line.sample.secondX - line.sample.firstX;
    const double dy = line.sample.secondY - line.sample.firstY;
    const double across = length(jitterNow_.x * dy, jitterNow_.y * dx) / line.distance;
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
    double m1x = now.firstX - then.firstX;
    double m1y = now.firstY - then.firstY;
    double m2x = now.secondX - then.secondX;
    double m2y = now.secondY - then.secondY;
    // A finger that moved no further than the jitter can move it, while the other moved further, has
    // rested: what its jitter points at must not make a turn about it look like a drag or a parallel slide.
    const double rest = restJitters * std::sqrt(2.0) * jitter;
    const bool firstRested = m1x * m1x + m1y * m1y <= rest * rest;
    const bool secondRested = m2x * m2x + m2y * m2y <= rest * rest;
    if (firstRested && !secondRested)
        m1x = m1y = 0;
    if (secondRested && !firstRested)
        m2x = m2y = 0;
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
    seen_ = 0;
    steps_ = { };
    alongSteps_ = { };
}

// The still point is sought over the two samples' span, from the sample before the last to this one: for
// a jittery pair at rest that span is independent of the second difference, so choosing the point does not
// choose its jitter. Over the last step alone when the pair came back to where it was.
void RotationGestureRecognizer::Jitter::learn(const TwoFingerSample& sample)
{
    if (seen_ >= 1) {
        const double at = turningPoint(sample);
        // Steps only stand in while few second differences were seen, and those are never forgotten.
        if (secondDifferences_.count < jitterSettled) {
            const double step = largerStep(previous_[0], sample, at);
            steps_.add(step, step, perSpreadAt(at) / std::numbers::sqrt2);
            const double along = alongLineStep(previous_[0], sample);
            alongSteps_.add(along, along, 1 / std::numbers::sqrt2);
        }
        if (seen_ == 2)
            addSecondDifference(secondDifferences_, sample, at);
    }
    previous_[1] = previous_[0];
    previous_[0] = sample;
    seen_ = std::min<std::size_t>(seen_ + 1, 2);
}

// The still point over the span from the sample before the last to `now`, or over the last step alone.
double RotationGestureRecognizer::Jitter::turningPoint(const TwoFingerSample& now) const
{
    if (const std::optional<double> overSpan = stillPoint(previous_[seen_ - 1], now))
        return *overSpan;
    return seen_ > 1 ? stillPoint(previous_[0], now).value_or(0.5) : 0.5;
}

// The second difference of the point at `at` from the two samples before to `now`.
void RotationGestureRecognizer::Jitter::addSecondDifference(Mean& mean, const TwoFingerSample& now, double at) const
{
    const Point after = pointOf(now, at);
    const Point before = pointOf(previous_[0], at);
    const Point earlier = pointOf(previous_[1], at);
    mean.add(std::fabs(after.x - 2 * before.x + earlier.x), std::fabs(after.y - 2 * before.y + earlier.y),
        perSpreadAt(at) / std::sqrt(6.0));
}

// Spreads, relative to one finger's jitter: a point's jitter spreads 1 / `perSpreadAt` as wide (the middle's 1/√2);
// its step √2 times that, its second difference √6 times.
RotationGestureRecognizer::Deviation RotationGestureRecognizer::Jitter::estimate(const TwoFingerSample& judged) const
{
    const auto generous = [](const Mean& mean) {
        const double doubt = 1 + jitterDoubt / static_cast<double>(mean.count);
        return Deviation { mean.x * deviationPerMeanAbsolute * doubt, mean.y * deviationPerMeanAbsolute * doubt };
    };
    // Before any second difference was seen, the judged sample's own stands in: a pair whose point of turning
    // hops about is jittering, however still each of its steps looked on its own.
    Mean seconds = secondDifferences_;
    if (seconds.count == 0 && seen_ == 2)
        addSecondDifference(seconds, judged, turningPoint(judged));
    Deviation deviation;
    if (seconds.count > 0)
        deviation = generous(seconds);
    if (secondDifferences_.count < jitterSettled && seen_ > 0) {
        Mean steps = steps_;
        Mean alongSteps = alongSteps_;
        if (steps.count == 0) {
            const double at = stillPoint(previous_[0], judged).value_or(0.5);
            const double step = largerStep(previous_[0], judged, at);
            steps.add(step, step, perSpreadAt(at) / std::numbers::sqrt2);
            const double along = alongLineStep(previous_[0], judged);
            alongSteps.add(along, along, 1 / std::numbers::sqrt2);
        }
        const Deviation fromSteps = generous(steps);
        const Deviation fromAlong = generous(alongSteps);
        deviation = { std::max({ deviation.x, fromSteps.x, fromAlong.x }), std::max({ deviation.y, fromSteps.y, fromAlong.y }) };
    }
    return deviation;
}

// A single difference teaches at most `jitterLesson` before it is scaled to a finger's jitter.
void RotationGestureRecognizer::Jitter::Mean::add(double absoluteX, double absoluteY, double perSpread)
{
    ++count;
    const double weight = count >= jitterMemory ? 1.0 / jitterMemory : 1.0 / static_cast<double>(count);
    x += weight * (std::min(absoluteX, jitterLesson) * perSpread - x);
    y += weight * (std::min(absoluteY, jitterLesson) * perSpread - y);
}

} // namespace tavirel
