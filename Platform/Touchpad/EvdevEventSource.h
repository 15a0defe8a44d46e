#pragma once

#include "Platform/Touchpad/EvdevEvent.h"
#include "Platform/Touchpad/EvdevTouchpadAxes.h"

#include <vector>

namespace tavirel {

// Where a touchpad reader gets its events: an opened device node (libevdev), or a stream in tests.
class EvdevEventSource {
public:
    enum class Read {
        event, // `event` holds the next event
        dropped, // events were lost (SYN_DROPPED, with its time in `event`); the state must be read again
        again, // nothing to read now; wait for the descriptor
        gone, // the device went away or failed; reading ends
    };

    virtual ~EvdevEventSource() = default;

    // The descriptor to wait on for readable events.
    virtual int fd() const = 0;
    virtual const EvdevTouchpadAxes& axes() const = 0;
    virtual Read next(EvdevEvent& event) = 0;
    // Appends events that set every slot to the device's current state, then select its current slot;
    // appends nothing when the state cannot be read.
    virtual void appendCurrentState(std::vector<EvdevEvent>& events, double time) = 0;
};

} // namespace tavirel
