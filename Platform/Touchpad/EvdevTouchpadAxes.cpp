/*
 * Maps ABS codes to the fields of a touchpad's axis description. From those fields it judges
 * whether contacts can be decoded and how many slots to keep.
 */
#include "Platform/Touchpad/EvdevTouchpadAxes.h"

#include <linux/input-event-codes.h>

#include <algorithm>

namespace tavirel {

EvdevTouchpadAxes::Axis* EvdevTouchpadAxes::axisFor(uint16_t code)
{
    switch (code) {
    case ABS_MT_SLOT:
        return &slot;
    case ABS_MT_POSITION_X:
        return &positionX;
    case ABS_MT_POSITION_Y:
        return &positionY;
    case ABS_MT_TOUCH_MAJOR:
        return &touchMajor;
    case ABS_MT_TOUCH_MINOR:
        return &touchMinor;
    case ABS_MT_PRESSURE:
        return &pressure;
    case ABS_MT_TOOL_TYPE:
        return &toolType;
    default:
        return nullptr;
    }
}

bool EvdevTouchpadAxes::isUsable() const
{
    return slot.present && slot.maximum >= 0 && positionX.present && positionY.present
        && positionX.maximum > positionX.minimum && positionY.maximum > positionY.minimum;
}

int EvdevTouchpadAxes::slotCount(int limit) const
{
    if (!slot.present || slot.maximum < 0)
        return 1;
    // A slot maximum of 9 gives 10 slots: with limit 16 that stays 10, with limit 4 it becomes 4.
    return static_cast<int>(std::min<int64_t>(int64_t { slot.maximum } + 1, limit));
}

} // namespace tavirel
