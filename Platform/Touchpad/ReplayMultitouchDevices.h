#pragma once

#include "Platform/Touchpad/EvdevRecording.h"
#include "Platform/Touchpad/MultitouchDevices.h"
#include "Platform/Time/Uptime.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>
#include "Platform/Time/ManualUptime.h"

namespace tavirel {

// Touchpads that play recorded event streams through the same contact decoder as the real reader, for
// tests and the UI lab. Nothing runs by itself: frames are decoded and delivered when asked, on the
// calling thread, so a test can let the main thread handle each frame before the next.
class ReplayMultitouchDevices final : public MultitouchDevices {
public:
    // Before each delivery `clock` (when given) is moved to the frame's time plus `timeOffset`, never back.
    explicit ReplayMultitouchDevices(ManualUptime* clock = nullptr, double timeOffset = 0);
    ~ReplayMultitouchDevices() override;

    // Adds a touchpad that plays `recording` and returns its number. Observers hear of it only when
    // `announce` is true (a touchpad present at launch is simply listed).
    size_t plugIn(EvdevRecording recording, bool announce = false);
    // The touchpad goes away mid-stream: its started devices get the lift a reader delivers when its
    // device disappears, and observers hear of the removal on the main queue.
    void unplug(size_t touchpad);
    // Without read access the touchpads stay present but none is listed.
    void setReadable(bool readable) { readable_ = readable; }

    // Decodes events, the earliest next event of any plugged touchpad first, until a frame is complete,
    // and hands it to that touchpad's started devices. False when no stream holds another frame.
    bool deliverNextFrame();
    // Hands an already decoded frame at `time` (recording time) to the touchpad's started devices, as its
    // reader would.
    void deliverFrame(size_t touchpad, std::span<const TrackpadContact> contacts, double time);
    // Delivers every remaining frame, calling `afterEachFrame` after each; returns how many.
    int deliverAll(const std::function<void()>& afterEachFrame);
    // Devices listed so far that are started now.
    int startedDeviceCount() const;

    std::vector<std::shared_ptr<MultitouchDevice>> createDeviceList() override;
    std::unique_ptr<Observation> observeDevices(std::function<void()> onChange) override;

    struct Touchpad;

private:
    void deliver(Touchpad& touchpad, std::span<const TrackpadContact> contacts, double time);

    ManualUptime* clock_;
    double timeOffset_;
    bool readable_ = true;
    std::vector<std::shared_ptr<Touchpad>> touchpads_;
};

} // namespace tavirel
