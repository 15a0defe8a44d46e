/*
 * Turns one change of a 0…1 level into at most one haptic detent. The last detent played is kept
 * in suppressedStep_ between calls, so each call's result depends on the calls before it.
 */
#include "Core/HapticDetentTracker.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

constexpr int lastStep = 10;

float stepPosition(int step) { return static_cast<float>(step) / 10.0f; }

bool isEnd(int step) { return step == 0 || step == lastStep; }

} // namespace

std::optional<HapticDetent> HapticDetentTracker::feedback(float previousValue, float newValue)
{
    const float p = std::min(std::max(previousValue, 0.0f), 1.0f);
    const float n = std::min(std::max(newValue, 0.0f), 1.0f);

    // Measured from where the change starts, so a detent re-arms only once the level has really left it.
    if (suppressedStep_ && std::fabs(p - stepPosition(*suppressedStep_)) >= rearmDistance)
        suppressedStep_.reset();

    std::optional<int> end;
    std::optional<int> nearest;
    float nearestDistance = 0;
    for (int step = 0; step <= lastStep; ++step) {
        if (suppressedStep_ == step)
            continue;
        const float e = stepPosition(step);
        // The test is strict at the start and inclusive at the end: a detent the change starts on
        // is not crossed again, but one it lands on is. When the two values are equal, nothing is
        // crossed.
        const bool crossed = p < n ? (p < e && e <= n) : (e < p && n <= e);
        if (!crossed)
            continue;
        if (isEnd(step) && !end)
            end = step;
        const float distance = std::fabs(e - n);
        if (!nearest || distance < nearestDistance) {
            nearest = step;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return std::nullopt;

    // For example, with nothing suppressed, a change from 0.32 to 0.57 crosses steps 4 and 5. It
    // plays 0.5, which is 0.07 from the new value against 0.17 for 0.4, as a subtle detent.
    const int chosen = end ? *end : *nearest;
    suppressedStep_ = chosen;
    return HapticDetent { stepPosition(chosen),
                          isEnd(chosen) ? HapticDetent::Strength::strong : HapticDetent::Strength::subtle };
}

} // namespace tavirel
