#pragma once

#include "Platform/Touchpad/Haptics.h"

namespace tavirel {

// For tests and the UI lab: records what was played.
class MemoryHaptics final : public Haptics {
public:
    struct Performance {
        HapticPattern pattern;
        HapticPerformanceTime time;
        bool operator==(const Performance&) const = default;
    };
    void perform(HapticPattern pattern, HapticPerformanceTime time) override { performed.push_back({ pattern, time }); }
    std::vector<Performance> performed;
};

} // namespace tavirel
