// Any text read as an evemu recording, and its events fed through a contact decoder built from its
// own header, whatever the header says: nothing may crash or overflow, and every frame holds at most
// the decoder's slots, each a live contact with finite numbers.
#include "FuzzCheck.h"

#include "Platform/Touchpad/EvdevContactDecoder.h"
#include "Platform/Touchpad/EvdevRecording.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tavirel;
using fuzz::check;

namespace {

void checkFrame(const EvdevContactDecoder& decoder)
{
    const auto frame = decoder.frame();
    check(frame.size() <= size_t(EvdevContactDecoder::maxSlots), "a frame holds at most the kept slots");
    for (const TrackpadContact& contact : frame) {
        check(contact.id >= 0, "a contact has a live tracking id");
        check(contact.state > 0, "a contact touches");
        check(std::isfinite(contact.x) && std::isfinite(contact.y) && std::isfinite(contact.size)
                && std::isfinite(contact.majorAxis),
            "a contact's numbers are finite");
        check(contact.size >= 0 && contact.majorAxis >= 0, "sizes are not negative");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const EvdevRecording recording
        = EvdevRecording::parseEvemu(std::string_view(reinterpret_cast<const char*>(data), size));
    EvdevContactDecoder decoder(recording.axes);
    double last = 0;
    for (const EvdevEvent& event : recording.events) {
        last = event.time;
        if (decoder.feed(event))
            checkFrame(decoder);
    }
    if (decoder.endOfStream(last)) {
        checkFrame(decoder);
        check(decoder.frame().empty(), "the stream's end lifts every finger");
    }
    return 0;
}
