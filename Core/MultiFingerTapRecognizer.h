#pragma once

namespace tavirel {

// Decides, when the last finger leaves the touchpad, whether the touch that just ended was a tap of exactly
// `fingerCount` fingers: short, still, and never more fingers than that. Fed every contact frame.
class MultiFingerTapRecognizer {
public:
    struct Thresholds {
        int fingerCount; // the exact number of fingers a tap has
        double maxDuration; // seconds from the first finger down to the last finger up
        double maxDrift; // largest wander of the centroid from where the touch began

        static const Thresholds threeFinger;

        friend bool operator==(const Thresholds&, const Thresholds&) = default;
    };

    explicit MultiFingerTapRecognizer(const Thresholds& thresholds = Thresholds::threeFinger);

    const Thresholds& thresholds() const { return thresholds_; }
    bool isActive() const { return active_; }

    // Back to idle; the owner also calls this when it abandons a gesture.
    void reset();

    // One contact frame: how many fingers touch, the centroid of their positions and the frame time in
    // seconds. True exactly when this frame (the first without fingers) completes a tap. Fingers arriving
    // one by one move the centroid, and that movement counts as drift.
    bool update(int fingerCount, double centroidX, double centroidY, double timestamp);

private:
    Thresholds thresholds_;
    bool active_ = false;
    double startTimestamp_ = 0;
    int peakCount_ = 0;
    bool exceeded_ = false;
    double startX_ = 0;
    double startY_ = 0;
    double maxObservedDrift_ = 0;
};

inline const MultiFingerTapRecognizer::Thresholds MultiFingerTapRecognizer::Thresholds::threeFinger { 3, 0.7, 0.06 };

} // namespace tavirel
