#pragma once

#include "Platform/Touchpad/MultitouchDevices.h"

#include <memory>

namespace tavirel {

// Touchpads found through libudev (ID_INPUT_TOUCHPAD event nodes), each read with libevdev without
// grabbing it, its clock set to CLOCK_MONOTONIC. Hot-plug comes from a udev monitor watched on the main
// thread.
class LinuxMultitouchDevices final : public MultitouchDevices {
public:
    LinuxMultitouchDevices();
    ~LinuxMultitouchDevices() override;

    std::vector<std::shared_ptr<MultitouchDevice>> createDeviceList() override;
    std::unique_ptr<Observation> observeDevices(std::function<void()> onChange) override;

private:
    struct Hotplug;
    std::shared_ptr<Hotplug> hotplug_;
};

} // namespace tavirel
