#pragma once

#include <array>
#include <cstddef>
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
//
// What comes out does not depend on how often the pad reports, and the pad's jitter neither eats a turn
// nor makes one up:
// - Each sample is measured against a reference: the last sample that turned the line far enough to count
//   (or was refused). A sample that turned less leaves the reference where it is, so a slow turn adds up
//   until it counts and then counts in full; the counted changes add up to the line's whole turn however
//   finely the pad slices it.
// - "Far enough" is `minFrameRotation`, or more on a pad whose jitter alone could turn the line that much:
//   the recogniser measures the jitter as it goes and keeps what it learned across gestures.
// - Pinch, drag and parallel slide are judged over a baseline on which the fingers' motion stands out of
//   the jitter: the newest of the last references from which the fingers moved apart by `baselineSpan`,
//   or by more on a jittery pad, else the oldest of them. A motion that large since the reference is
//   judged against the reference itself.
class RotationGestureRecognizer {
public:
    struct Thresholds {
        double minFrameRotation; // radians: smallest turn since the reference that counts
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
    // Relative finger motion (normalised units) that a baseline needs at least: about a millimetre for the
    // drag and parallel tests, which compare directions, and a few for the pinch test, which compares the
    // change of distance with the arc. On a wide pad, whose axes are scaled differently, a turn itself
    // changes the distance in the pad's units by up to about 0.6 per unit of arc, close to `pinchRatio`.
    static constexpr double baselineSpan = 0.008;
    static constexpr double pinchBaselineSpan = 0.03;
    // How many references are kept to find such a baseline.
    static constexpr std::size_t baselineCount = 32;
    // A turn counts once it exceeds this many standard deviations of what the jitter does to the line's
    // angle between two samples. Four would do for an exact estimate; but the estimate wobbles, and the
    // reference is often a sample that the jitter carried over the line first, so a swing back gets further.
    static constexpr double turnJitters = 5.0;
    // On a jittery pad the baselines span at least this many standard deviations of a finger's jitter.
    static constexpr double baselineJitters = 8.0;
    static constexpr double pinchBaselineJitters = 24.0;
    // A finger whose motion since the baseline stays within this many standard deviations of what the
    // jitter does to it has rested.
    static constexpr double restJitters = 4.0;

    explicit RotationGestureRecognizer(const Thresholds& thresholds = Thresholds::defaults);

    const Thresholds& thresholds() const { return thresholds_; }

    // Back to the initial state: the next sample only becomes the reference. What was learned of the pad's
    // jitter stays.
    void reset();

    // Feeds one sample. Returns the accumulated signed degrees when they reach `emitDegrees`, else nothing.
    // Positive means the angle of the line from the first to the second finger grew (counter-clockwise
    // with the vertical axis pointing up). A sample with a non-finite coordinate ends the gesture: the
    // recogniser resets and returns nothing.
    std::optional<double> add(const TwoFingerSample& sample);

    // The signed turn collected since the last emission or reset.
    double accumulatedDegrees() const { return accumulatedDegrees_; }

private:
    // A sample with its line's angle (radians) and length.
    struct Line {
        TwoFingerSample sample;
        double angle = 0;
        double distance = 0;
    };

    // How much a finger's position jitters on each axis: standard deviations in normalised units.
    struct Deviation {
        double x = 0;
        double y = 0;
    };

    // Learns the pad's jitter from the point of the pair that a turn leaves still: the middle of the line
    // when both fingers turn about it, a resting finger when the other circles it. A slide moves every point
    // alike and evenly; then the middle stands in. What that point's second differences show is jitter.
    // Kept across gestures. While it has seen few, the point's steps from sample to sample within the pair
    // stand in, taken generously, and so do the fingers' steps along the line between them (a turn about
    // any point of the line moves them across it); before the pair has made a step, the judged sample's own
    // step does, and before any second difference was seen, the judged sample's own.
    class Jitter {
    public:
        void restartPair();
        void learn(const TwoFingerSample& sample);
        Deviation estimate(const TwoFingerSample& judged) const;

    private:
        // Running means of absolute values on both axes, over about the latest 64 or all seen, in units of
        // a finger's jitter.
        struct Mean {
            double x = 0;
            double y = 0;
            std::size_t count = 0;
            // Takes what a finger's jitter is per unit of the values added.
            void add(double absoluteX, double absoluteY, double perSpread);
        };

        double turningPoint(const TwoFingerSample& now) const;
        void addSecondDifference(Mean& mean, const TwoFingerSample& now, double at) const;

        std::array<TwoFingerSample, 2> previous_ { }; // this pair's samples before, newest first
        std::size_t seen_ = 0;
        Mean secondDifferences_; // kept across gestures
        Mean steps_; // of this pair's still point
        Mean alongSteps_; // of this pair's fingers along the line between them
    };

    std::optional<double> evaluate(const Line& line);
    bool looksLikeTwist(const Line& line) const;
    const Line& baseline(const Line& line, double span) const;
    double countingTurn(const Line& line) const;
    void remember(const Line& line, bool restart);
    const Line& reference() const { return references_[newest_]; }

    Thresholds thresholds_;
    // The last references, newest at `newest_`, `referenceCount_` of them; none before the first sample.
    std::array<Line, baselineCount> references_ { };
    std::size_t newest_ = 0;
    std::size_t referenceCount_ = 0;
    double accumulatedDegrees_ = 0;
    Jitter jitter_;
    Deviation jitterNow_; // the estimate the current sample is judged with
};

inline const RotationGestureRecognizer::Thresholds RotationGestureRecognizer::Thresholds::defaults {
    0.008, 0.06, 0.004, 0.5, 0.003, 1.2, 0.8, 2.5
};

} // namespace tavirel
