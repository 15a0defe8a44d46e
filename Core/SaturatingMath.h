#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavirel {

// Counters read from a stored or imported record can be anything up to the 64-bit limit; sums of
// them stop at the limit instead of overflowing.
inline int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return sum;
}

// A whole number of a double, halves away from zero; not-a-number gives 0 and values beyond the
// 64-bit range the nearest limit.
inline int64_t roundedToInt64(double value)
{
    const double rounded = std::round(value);
    if (std::isnan(rounded))
        return 0;
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

} // namespace tavirel
