#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tavirel {

// The interaction totals worth a celebration.
class UsageMilestone {
public:
    UsageMilestone() = delete;

    static constexpr std::array<int64_t, 4> thresholds { 100, 1000, 5000, 10000 };

    // The thresholds t with from < t <= to, ascending; none when the total did not rise.
    static std::vector<int64_t> crossed(int64_t from, int64_t to);
};

} // namespace tavirel
