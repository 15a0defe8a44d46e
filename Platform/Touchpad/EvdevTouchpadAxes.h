#pragma once

#include <cstdint>

namespace tavirel {

// The multitouch axes of a touchpad that contact decoding needs, as the device (or a recording's header)
// describes them.
struct EvdevTouchpadAxes {
    struct Axis {
        bool present = false;
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t resolution = 0; // units per millimetre; 0 when the device does not say
    };

    Axis slot; // ABS_MT_SLOT
    Axis positionX; // ABS_MT_POSITION_X
    Axis positionY; // ABS_MT_POSITION_Y
    Axis touchMajor; // ABS_MT_TOUCH_MAJOR
    Axis touchMinor; // ABS_MT_TOUCH_MINOR
    Axis pressure; // ABS_MT_PRESSURE
    Axis toolType; // ABS_MT_TOOL_TYPE

    // The field that describes the given ABS code, or null for a code decoding does not use.
    Axis* axisFor(uint16_t code);

    // Contacts can be decoded only from a slotted multitouch device with a real position range.
    bool isUsable() const;

    // How many slots to keep: the slot axis's maximum + 1, at most `limit`; 1 without a slot axis.
    // A header may give any 32-bit maximum, so the count is worked out in a wider type.
    int slotCount(int limit) const;
};

} // namespace tavirel
