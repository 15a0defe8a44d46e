#pragma once

#include "Platform/Touchpad/EvdevEvent.h"
#include "Platform/Touchpad/EvdevTouchpadAxes.h"
#include "Platform/Touchpad/TrackpadContact.h"

#include <array>
#include <cstddef>
#include <span>

namespace tavirel {

// Turns a touchpad's kernel events (multitouch protocol B) into one frame of contacts per SYN_REPORT.
// Pure and allocation-free: the slots and the frame live in fixed arrays, so it can run on the reader
// thread for every frame and be tested with recorded streams.
class EvdevContactDecoder {
public:
    // Slots beyond this are ignored; laptop touchpads report five or fewer.
    static constexpr int maxSlots = 16;

    explicit EvdevContactDecoder(const EvdevTouchpadAxes& axes);

    // Applies one event. Returns true when it completed a frame, which frame() and frameTime() then hold.
    // After SYN_DROPPED the partial frame and everything up to the next SYN_REPORT are dropped and the
    // contacts are forgotten: the events that follow (the device's full state) rebuild them.
    bool feed(const EvdevEvent& event);

    // Forgets every contact, as after SYN_DROPPED; the next events must describe the full state.
    void clear();

    // The stream ended (the device went away). Returns true when the last frame had contacts; frame()
    // then holds an empty frame at `time`, so that whoever follows the frames sees the fingers lift.
    bool endOfStream(double time);

    std::span<const TrackpadContact> frame() const { return { frame_.data(), frameCount_ }; }
    double frameTime() const { return frameTime_; }

private:
    struct Slot {
        int32_t trackingId = -1;
        int32_t x = 0;
        int32_t y = 0;
        int32_t touchMajor = 0;
        int32_t touchMinor = 0;
        int32_t pressure = 0;
        int32_t toolType = 0;
    };

    void applyAbs(uint16_t code, int32_t value);
    void buildFrame(double time);
    TrackpadContact convert(const Slot& slot) const;

    std::array<Slot, maxSlots> slots_ { };
    int slotCount_ = 1;
    int currentSlot_ = 0; // -1 while the device addresses a slot beyond the kept ones
    bool dropping_ = false;

    // Scale factors, fixed per device.
    double xMinimum_ = 0, xScale_ = 0;
    double yMaximum_ = 0, yScale_ = 0;
    bool hasTouchMajor_ = false, hasTouchMinor_ = false, hasPressure_ = false;
    double majorMillimetresPerUnit_ = 0, minorMillimetresPerUnit_ = 0;
    double pressureMinimum_ = 0, pressureScale_ = 0;

    std::array<TrackpadContact, maxSlots> frame_ { };
    size_t frameCount_ = 0;
    double frameTime_ = 0;
    bool lastFrameHadContacts_ = false;
};

} // namespace tavirel
