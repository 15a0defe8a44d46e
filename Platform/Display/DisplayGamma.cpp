/*
 * Computes the brightest entry of a gamma ramp and builds ramps from per-channel power formulas,
 * each channel sampled at evenly spaced inputs from 0 to 1.
 */
#include "Platform/Display/DisplayGamma.h"

#include <algorithm>
#include <cmath>

namespace tavirel {

float GammaRamp::maximum() const
{
    uint16_t top = 0;
    for (const auto* channel : { &red, &green, &blue })
        for (uint16_t value : *channel)
            top = std::max(top, value);
    return float(top) / 65535.0f;
}

GammaRamp GammaRamp::fromFormula(size_t size, Formula red, Formula green, Formula blue)
{
    auto channel = [size](Formula f) {
        std::vector<uint16_t> values(size);
        for (size_t i = 0; i < size; ++i) {
            // With size 256, i = 255 gives input 1.0; a one-entry ramp samples only the top of the
            // curve.
            const double input = size > 1 ? double(i) / double(size - 1) : 1.0;
            const double output = double(f.minimum) + double(f.maximum - f.minimum) * std::pow(input, double(f.gamma));
            // A NaN or infinite result becomes 0, others are clamped first: minimum 0.2, maximum
            // 0.8, gamma 1 at input 0.5 gives 0.5 × 65535 = 32767.5, rounded to 32768.
            values[i] = std::isfinite(output) ? uint16_t(std::lround(std::clamp(output, 0.0, 1.0) * 65535.0)) : 0;
        }
        return values;
    };
    return { channel(red), channel(green), channel(blue) };
}

} // namespace tavirel
