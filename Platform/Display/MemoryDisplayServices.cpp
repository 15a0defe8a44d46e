/*
 * Backlight levels kept per display in a map, with statuses that force every read or write to fail
 * and counters of the calls made, for tests.
 */
#include "Platform/Display/MemoryDisplayServices.h"

namespace tavirel {

int32_t MemoryDisplayServices::getBrightness(const DisplayID& display, float* level)
{
    // Counted even when the read fails.
    ++getCount;
    if (getStatus != success)
        return getStatus;
    auto it = levels.find(display);
    if (it == levels.end())
        return noBacklight;
    *level = it->second;
    return success;
}

int32_t MemoryDisplayServices::setBrightness(const DisplayID& display, float level)
{
    // Recorded before the status check, so refused writes appear too.
    setCalls.push_back({ display, level });
    if (setStatus != success)
        return setStatus;
    auto it = levels.find(display);
    if (it == levels.end())
        return noBacklight;
    it->second = level;
    return success;
}

int32_t MemoryDisplayServices::stepBrightness(const DisplayID& display, float level, int)
{
    // The direction is ignored: the level is set exactly as asked.
    return setBrightness(display, level);
}

} // namespace tavirel
