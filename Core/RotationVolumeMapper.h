#pragma once

#include "Core/SensitivityLevel.h"

#include <optional>

namespace tavirel {

// Turns degrees of rotation into a change of a 0…1 level (volume or brightness), scaled by the user's
// sensitivity and boosted when the fingers turn fast. Stateless; the caller adds the result to the current
// level and clamps.
class RotationVolumeMapper {
public:
    static constexpr double scalarPerDegree = 0.003; // level per degree at multiplier 1
    static constexpr double accelerationStartVelocity = 120; // degrees per second where the boost begins
    static constexpr double fullAccelerationVelocity = 500; // degrees per second where it is complete
    static constexpr double maximumTimedInterval = 0.2; // seconds; longer intervals get no speed

    // The unboosted change. Non-finite degrees move nothing.
    float volumeDelta(double rotationDegrees, SensitivityLevel sensitivity) const;

    // The change, boosted up to twice by the turning speed when `elapsedTime` (seconds since the previous
    // change, nothing for the first) lies in (0, maximumTimedInterval].
    float volumeDelta(double rotationDegrees, std::optional<double> elapsedTime,
                      SensitivityLevel sensitivity) const;
};

} // namespace tavirel
