/*
 * Gives each input event type its single mask bit, for matching events against monitor masks, and
 * builds the system-defined event that stands for a media key press, release or repeat.
 */
#include "Platform/Input/InputMonitors.h"

namespace tavirel {

uint64_t inputEventMaskOf(InputEventType type)
{
    switch (type) {
    case InputEventType::leftMouseDown:
        return InputEventMask::leftMouseDown;
    case InputEventType::leftMouseDragged:
        return InputEventMask::leftMouseDragged;
    case InputEventType::keyDown:
        return InputEventMask::keyDown;
    case InputEventType::systemDefined:
        return InputEventMask::systemDefined;
    case InputEventType::rotate:
        return InputEventMask::rotate;
    case InputEventType::beginGesture:
        return InputEventMask::beginGesture;
    case InputEventType::endGesture:
        return InputEventMask::endGesture;
    case InputEventType::rightMouseDown:
        return InputEventMask::rightMouseDown;
    }
    // Reached only for a value outside the enumerators, such as a cast integer; it gets an empty
    // mask.
    return 0;
}

InputEvent mediaKeyEvent(int keyType, bool down, bool repeat)
{
    InputEvent event { InputEventType::systemDefined };
    // The subtype marks the system-defined event as a media key; `data1` carries which key and its
    // down and repeat state.
    event.subtype = MediaKey::subtype;
    event.data1 = MediaKey::data1(keyType, down, repeat);
    return event;
}

} // namespace tavirel
