/*
 * Recognises a tap made with a set number of fingers from per-frame touch reports. The first frame
 * with fingers opens a touch, and later frames track the peak finger count and how far the
 * centroid drifts from its first position. A frame with no fingers judges the touch and resets,
 * and it is the only call that can return true.
 */
#include "Core/MultiFingerTapRecognizer.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

MultiFingerTapRecognizer::MultiFingerTapRecognizer(const Thresholds& thresholds)
    : thresholds_(thresholds)
{
}

void MultiFingerTapRecognizer::reset()
{
    active_ = false;
    startTimestamp_ = 0;
    peakCount_ = 0;
    exceeded_ = false;
    startX_ = 0;
    startY_ = 0;
    maxObservedDrift_ = 0;
}

bool MultiFingerTapRecognizer::update(int fingerCount, double centroidX, double centroidY, double timestamp)
{
    if (fingerCount != 0) {
        if (!active_) {
            active_ = true;
            startTimestamp_ = timestamp;
            peakCount_ = fingerCount;
            exceeded_ = fingerCount > thresholds_.fingerCount;
            startX_ = centroidX;
            startY_ = centroidY;
            maxObservedDrift_ = 0;
        } else {
            peakCount_ = std::max(peakCount_, fingerCount);
            if (fingerCount > thresholds_.fingerCount)
                exceeded_ = true;
            const double dx = centroidX - startX_;
            const double dy = centroidY - startY_;
            maxObservedDrift_ = std::max(maxObservedDrift_, std::sqrt(dx * dx + dy * dy));
        }
        return false;
    }

    // For example, with fingerCount 3, a touch that goes 2, 3, 2 fingers counts as a tap, but one
    // that reaches 4 in any frame does not.
    const bool tapped = active_ && peakCount_ == thresholds_.fingerCount && !exceeded_
        && timestamp - startTimestamp_ <= thresholds_.maxDuration && maxObservedDrift_ <= thresholds_.maxDrift;
    reset();
    return tapped;
}

} // namespace tavirel
