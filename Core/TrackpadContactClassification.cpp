/*
 * Decides whether a trackpad contact is a palm from its size and major axis, with lower exit
 * thresholds once it already was one.
 */
#include "Core/TrackpadContactClassification.h"

namespace tavirel::TrackpadContactClassification {

bool isPalmLike(float size, float majorAxis)
{
    return size >= palmSizeThreshold || majorAxis >= palmMajorAxisThreshold;
}

bool isPalmLike(float size, float majorAxis, bool wasPalmLike)
{
    // Example: size 2.8 and major axis 13 stay a palm here, but would not enter as one.
    if (wasPalmLike)
        return size >= palmExitSizeThreshold || majorAxis >= palmExitMajorAxisThreshold;
    return isPalmLike(size, majorAxis);
}

} // namespace tavirel::TrackpadContactClassification
