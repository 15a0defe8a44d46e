#include "Platform/Touchpad/LinuxMultitouchDevices.h"

#include <gtest/gtest.h>

using namespace tavirel;

// Whatever touchpads this machine has (often none, or none readable): listing, starting and stopping them
// and watching for hot-plug must work and end cleanly.
TEST(LinuxMultitouchDevices, ListsStartsAndStopsThisComputersTouchpads)
{
    LinuxMultitouchDevices devices;
    auto observation = devices.observeDevices([] { });
    auto list = devices.createDeviceList();
    for (const auto& device : list) {
        device->registerContactFrameCallback([](std::span<const TrackpadContact>, double) { });
        EXPECT_EQ(device->start(), 0);
    }
    for (const auto& device : list) {
        device->unregisterContactFrameCallback();
        EXPECT_EQ(device->stop(), 0);
    }
    observation.reset();
    list.clear();
    SUCCEED() << list.size() << " touchpad(s) here";
}
