#pragma once

#include "Core/ThreeFingerActivation.h"

namespace tavirel::ThreeFingerClickInterceptionPolicy {

// Whether the click tap should swallow qualifying three-finger clicks: the gesture is on, a click
// (not a tap) fires it, and typing does not forbid it at this moment.
constexpr bool shouldIntercept(bool isGestureEnabled, ThreeFingerActivation activation, bool typingAllowed)
{
    return isGestureEnabled && activation == ThreeFingerActivation::click && typingAllowed;
}

} // namespace tavirel::ThreeFingerClickInterceptionPolicy
