#pragma once

#include <optional>

namespace tavirel {

// Positions of exactly two touching fingers in normalised touchpad units. The caller keeps "first" and
// "second" naming the same physical fingers from one sample to the next.
struct TwoFingerSample {
    double firstX = 0;
    double firstY = 0;
    double secondX = 0;
    double secondY = 0;

    friend bool operator==(const TwoFingerSample&, const TwoFingerSample&) = default;
};

// Turns a stream of two-finger samples into signed rotation in degrees, refusing pinches, drags, parallel
// slides, fingers too close together and sudden jumps. Rotation is handed out in chunks: nothing until the
// accumulated turn reaches `emitDegrees`, then the whole accumulated amount at once. A plain value: no
// clock, no locks, no allocation.
class RotationGestureRecognizer {
public:
    struct Thresholds {
        double minFrameRotation; // radians: smallest angle change of one sample that counts
        double minRadius; // smallest distance between the two fingers
        double moveFloor; // a finger that moved less is not tested for parallel sliding
        double parallelCosine; // motions pointing more alike than this slide together
        double translationFloor; // common motion below this is never a drag
        double translationRatio; // common motion above this times the relative motion is a drag
        double pinchRatio; // change of finger distance allowed per unit of arc turned
        double emitDegrees; // accumulated turn at which the recogniser emits

        static const Thresholds defaults;

        friend bool operator==(const Thresholds&, const Thresholds&) = default;
    };

    // A turn this large between two samples is a jump (a swapped finger order, a lost contact), not a twist.
    static constexpr double jumpDegrees = 45.0;

    explicit RotationGestureRecognizer(const Thresholds& thresholds = Thresholds::defaults);

    const Thresholds& thresholds() const { return thresholds_; }

    // Back to the initial state: the next sample only becomes the reference.
    void reset();

    // Feeds one sample. Returns the accumulated signed degrees when they reach `emitDegrees`, else nothing.
    // Positive means the angle of the line from the first to the second finger grew (counter-clockwise
    // with the vertical axis pointing up). A sample with a non-finite coordinate ends the gesture: the
    // recogniser resets and returns nothing.
    std::optional<double> add(const TwoFingerSample& sample);

    // The signed turn collected since the last emission or reset.
    double accumulatedDegrees() const { return accumulatedDegrees_; }

private:
    std::optional<double> evaluate(const TwoFingerSample& sample, double angle, double distance);

    Thresholds thresholds_;
    std::optional<TwoFingerSample> previous_;
    std::optional<double> previousAngle_;
    double accumulatedDegrees_ = 0;
};

inline const RotationGestureRecognizer::Thresholds RotationGestureRecognizer::Thresholds::defaults {
    0.008, 0.06, 0.004, 0.5, 0.003, 1.2, 0.8, 2.5
};

} // namespace tavirel
