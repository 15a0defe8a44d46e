#pragma once

#include "Platform/Display/DisplayServices.h"

#include <map>
#include <vector>

namespace tavirel {

// Backlight levels kept in memory per display; a display without an entry has no backlight. Its levels
// are continuous: a step goes where it is asked.
class MemoryDisplayServices final : public DisplayServices {
public:
    struct SetCall {
        DisplayID display;
        float level;
    };

    int32_t getBrightness(const DisplayID& display, float* level) override;
    int32_t setBrightness(const DisplayID& display, float level) override;
    int32_t stepBrightness(const DisplayID& display, float level, int direction) override;

    std::map<DisplayID, float> levels;
    int32_t getStatus = success; // a non-zero status makes every read fail with it
    int32_t setStatus = success; // a non-zero status makes every write fail with it (nothing changes)
    int getCount = 0;
    std::vector<SetCall> setCalls;
};

} // namespace tavirel
