/*
 * Checks that a contact lies within the normalised range plus a 0.05 margin on each side, and
 * applies the shared palm test to its size and major axis.
 */
#include "Platform/Touchpad/TrackpadContact.h"

#include "Core/TrackpadContactClassification.h"

#include <cmath>

namespace tavirel {

namespace {
constexpr float usableMinimum = -0.05f;
constexpr float usableMaximum = 1.05f;

bool withinUsableRange(float value)
{
    return std::isfinite(value) && value >= usableMinimum && value <= usableMaximum;
}
} // namespace

bool TrackpadContact::isUsable() const
{
    return withinUsableRange(x) && withinUsableRange(y);
}

bool TrackpadContact::isPalmLike() const
{
    return TrackpadContactClassification::isPalmLike(size, majorAxis);
}

} // namespace tavirel
