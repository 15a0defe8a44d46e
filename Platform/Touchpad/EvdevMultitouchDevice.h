#pragma once

#include "Platform/Touchpad/EvdevContactDecoder.h"
#include "Platform/Touchpad/EvdevEventSource.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Platform/Time/Uptime.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavirel {

// A touchpad read on a reader thread of its own: events from the source go through the contact decoder,
// and every frame goes to the registered callback on that thread. The reader starts from the device's
// full state, rebuilds it after lost events, and, when the device goes away, delivers a last empty
// frame (if fingers were down) and ends.
class EvdevMultitouchDevice final : public MultitouchDevice {
public:
    explicit EvdevMultitouchDevice(std::unique_ptr<EvdevEventSource> source, const Uptime& uptime);
    ~EvdevMultitouchDevice() override;
    EvdevMultitouchDevice(const EvdevMultitouchDevice&) = delete;
    EvdevMultitouchDevice& operator=(const EvdevMultitouchDevice&) = delete;

    void registerContactFrameCallback(FrameCallback callback) override;
    void unregisterContactFrameCallback() override;
    int start() override;
    int stop() override;

private:
    void run(int stopFd);
    // Rebuilds the decoder from the device's current state and delivers that frame.
    void resync(double time);
    void deliverFrame();

    std::unique_ptr<EvdevEventSource> source_;
    const Uptime& uptime_;
    EvdevContactDecoder decoder_; // reader thread only
    std::vector<EvdevEvent> state_; // reader thread only; kept for its storage

    std::mutex callbackLock_; // guards callback_
    std::shared_ptr<const FrameCallback> callback_;

    // Main thread only.
    std::thread reader_;
    int stopFd_ = -1;
};

} // namespace tavirel
