#pragma once

#include <cstdint>

namespace tavirel {

// One kernel input event as the touchpad reader and the recordings carry it. `time` is in monotonic
// seconds (the reader sets the device clock to CLOCK_MONOTONIC, the base of Uptime).
struct EvdevEvent {
    double time = 0;
    uint16_t type = 0;
    uint16_t code = 0;
    int32_t value = 0;
};

} // namespace tavirel
