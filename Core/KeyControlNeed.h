#pragma once

namespace tavirel {

// What of the chosen gestures sends input through Key Control: the Play/Pause media key of the
// three-finger gesture, and the keys of key actions and shortcuts (rotation actions, three-finger tab
// and custom shortcuts). Volume and brightness are set directly and need none of it.
struct KeyControlNeed {
    bool mediaKey = false;
    bool keyActions = false;

    bool any() const { return mediaKey || keyActions; }
    bool operator==(const KeyControlNeed&) const = default;
};

} // namespace tavirel
