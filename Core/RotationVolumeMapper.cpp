#include "Core/RotationVolumeMapper.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

float RotationVolumeMapper::volumeDelta(double rotationDegrees, SensitivityLevel sensitivity) const
{
    // A NaN would reach the level and the device through the caller's clamp unchanged.
    if (std::isnan(rotationDegrees))
        return 0.0f;
    return static_cast<float>((rotationDegrees * scalarPerDegree) * multiplier(sensitivity));
}

float RotationVolumeMapper::volumeDelta(double rotationDegrees, std::optional<double> elapsedTime,
                                        SensitivityLevel sensitivity) const
{
    const float base = volumeDelta(rotationDegrees, sensitivity);
    // Written so that a NaN elapsed time also gets no boost.
    if (std::isnan(rotationDegrees) || !elapsedTime || !(*elapsedTime > 0) || *elapsedTime > maximumTimedInterval)
        return base;
    const double speed = std::fabs(rotationDegrees) / *elapsedTime;
    double t = (speed - accelerationStartVelocity) / (fullAccelerationVelocity - accelerationStartVelocity);
    t = std::max(t, 0.0);
    t = std::min(t, 1.0);
    const double boost = t * t * (3 - 2 * t);
    const float factor = static_cast<float>(1 + boost);
    return base * factor;
}

} // namespace tavirel
