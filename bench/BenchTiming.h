#pragma once

// Clocks and order statistics the benchmark programs share.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace tavirel::bench {

// CPU time of the calling thread, in seconds.
inline double threadCpuSeconds()
{
    timespec now { };
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Monotonic wall time, in seconds.
inline double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The value at `fraction` (0…1) of the sorted values, the nearest rank; 0 for none.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

inline double median(const std::vector<double>& values)
{
    return percentile(values, 0.5);
}

} // namespace tavirel::bench
