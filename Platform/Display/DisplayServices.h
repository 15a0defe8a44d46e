#pragma once

#include "Platform/Display/Displays.h"

#include <cstdint>

namespace tavirel {

// The backlight of a built-in panel as a level 0…1. Both calls answer with a status: 0 on success,
// one of the non-zero codes below otherwise. Main thread only.
class DisplayServices {
public:
    static constexpr int32_t success = 0;
    static constexpr int32_t noBacklight = 1;    // no backlight device, or none for this display
    static constexpr int32_t unreadable = 2;     // the device's files are missing or hold no level
    static constexpr int32_t writeRefused = 3;   // the session manager did not set the level

    virtual ~DisplayServices() = default;

    // Writes the level into `level` on success and leaves it alone otherwise.
    virtual int32_t getBrightness(const DisplayID& display, float* level) = 0;
    virtual int32_t setBrightness(const DisplayID& display, float level) = 0;
    // A step towards `level` in `direction` (1 up, -1 down, 0 none: as setBrightness). A backlight has
    // levels of its own, which a step of the caller's may fall between: it goes to its level nearest
    // `level` where that lies the step's way from where it stands, else to its next level that way
    // (none past its ends), so a step always moves it and never back.
    virtual int32_t stepBrightness(const DisplayID& display, float level, int direction) = 0;
};

} // namespace tavirel
