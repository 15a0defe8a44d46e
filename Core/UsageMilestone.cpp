/*
 * Lists the milestone thresholds passed when an interaction total moves from one value to another.
 */
#include "Core/UsageMilestone.h"

namespace tavirel {

std::vector<int64_t> UsageMilestone::crossed(int64_t from, int64_t to)
{
    std::vector<int64_t> result;
    // A total that stayed the same or fell, as after a reset, crosses nothing.
    if (from >= to)
        return result;
    for (int64_t threshold : thresholds) {
        if (from < threshold && threshold <= to)
            result.push_back(threshold);
    }
    return result;
}

} // namespace tavirel
