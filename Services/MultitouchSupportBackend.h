#pragma once

#include "Platform/Touchpad/MultitouchDevices.h"
#include "Platform/Touchpad/TrackpadContact.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace tavirel {

// The touchpads as one contact source: lists them once when made, registers one process-wide frame
// callback with each and starts them. Frames from any device reach only the backend that started last.
class MultitouchSupportBackend final : public std::enable_shared_from_this<MultitouchSupportBackend> {
public:
    // Null when no touchpad can be read.
    static std::shared_ptr<MultitouchSupportBackend> create(MultitouchDevices& devices);
    ~MultitouchSupportBackend();
    MultitouchSupportBackend(const MultitouchSupportBackend&) = delete;
    MultitouchSupportBackend& operator=(const MultitouchSupportBackend&) = delete;

    // Arms every device and returns how many are armed. Main thread.
    int64_t start();
    // Disarms the armed devices. Main thread.
    void stop();
    int64_t activeDeviceCount() const { return static_cast<int64_t>(armedDevices_.size()); }

    // Receives every frame on the reader thread, valid during the call; set on the main thread before
    // start().
    std::function<void(std::span<const TrackpadContact>)> onContacts = [](std::span<const TrackpadContact>) { };
    void handle(std::span<const TrackpadContact> contacts);

    // The backend that started last, while it lives.
    static std::shared_ptr<MultitouchSupportBackend> activeBackend();

private:
    explicit MultitouchSupportBackend(std::vector<std::shared_ptr<MultitouchDevice>> devices);
    static void callback(std::span<const TrackpadContact> contacts, double timestamp);

    std::vector<std::shared_ptr<MultitouchDevice>> devices_;
    std::vector<std::shared_ptr<MultitouchDevice>> armedDevices_;
};

} // namespace tavirel
