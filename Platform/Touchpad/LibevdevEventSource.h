#pragma once

#include "Platform/Touchpad/EvdevEventSource.h"

#include <QString>

#include <atomic>
#include <cstdarg>
#include <memory>
#include <optional>

struct libevdev;

namespace tavirel {

// A touchpad's event node, opened read-only (never grabbed) and read through libevdev.
class LibevdevEventSource final : public EvdevEventSource {
public:
    // Real touchpads declare a few dozen multitouch slots at most; libevdev keeps state for every slot
    // a device declares, so a device declaring more than this is refused before libevdev sees it.
    static constexpr long long largestSlotCount = 64;
    // What libevdev says about one device's events (an invalid slot, say) is logged this many times,
    // then once more to say that the rest is not shown: a faulty touchpad could otherwise log every frame.
    static constexpr int complaintsShown = 5;

    // Nothing when the node cannot be opened, declares an absurd number of slots (logged), or is no
    // usable multitouch touchpad.
    static std::unique_ptr<LibevdevEventSource> open(const char* path);

    // Why an event node declaring this slot axis (minimum, maximum) is refused; nothing when it is not.
    static std::optional<QString> slotCountRefusal(int minimum, int maximum);

    // The complaints of one device, counted from any thread.
    struct Complaints {
        QString path;
        std::atomic<int> count { 0 };
        // One of libevdev's messages (a printf format and its arguments): logged while few were.
        void say(const char* format, va_list args);
    };

    ~LibevdevEventSource() override;

    int fd() const override { return fd_; }
    const EvdevTouchpadAxes& axes() const override { return axes_; }
    Read next(EvdevEvent& event) override;
    void appendCurrentState(std::vector<EvdevEvent>& events, double time) override;

private:
    LibevdevEventSource(int fd, libevdev* device, std::unique_ptr<Complaints> complaints);

    int fd_;
    libevdev* device_;
    std::unique_ptr<Complaints> complaints_;
    EvdevTouchpadAxes axes_;
};

} // namespace tavirel
