/*
 * Tests a replayed set of evemu recordings that act as multitouch devices. Recordings are plugged
 * in and listed, and callbacks are registered on the listed devices. Started devices then receive
 * frames in time order while a manual clock is moved to each frame's time. Unplugging a device
 * sends it an empty frame at once, but observers hear of the change only when the Qt event loop
 * runs.
 */
#include "Platform/Touchpad/ReplayMultitouchDevices.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include "Platform/Time/ManualUptime.h"

using namespace tavirel;

namespace {

const char* header = "N: Pad\nA: 2f 0 4 0 0 0\nA: 35 0 1000 0 0 10\nA: 36 0 1000 0 0 10\n";

// One contact `id` at x = value / 1000, one frame per line at the given times.
EvdevRecording touches(int id, std::initializer_list<std::pair<double, int>> frames)
{
    std::string text = header;
    char line[128];
    for (const auto& [time, x] : frames) {
        // A negative x writes -1 where the contact id goes; the x value itself is still written.
        std::snprintf(line, sizeof line, "E: %.6f 0003 0039 %d\nE: %.6f 0003 0035 %d\nE: %.6f 0000 0000 0000\n", time,
            x < 0 ? -1 : id, time, x, time);
        text += line;
    }
    return EvdevRecording::parseEvemu(text);
}

// One callback call; the contacts are copied out because the span only views the frame's storage.
struct Received {
    int device;
    std::vector<TrackpadContact> contacts;
    double time;
};

} // namespace

TEST(ReplayMultitouchDevices, ListsReadableUsableTouchpadsAndFeedsStartedDevicesInTimeOrder)
{
    ManualUptime clock(0);
    // Replay times are offset by 1000 s, so the frame recorded at 0.010 arrives at 1000.010.
    ReplayMultitouchDevices devices(&clock, 1000.0);
    devices.plugIn(touches(1, { { 0.010, 100 }, { 0.030, 300 } }));
    devices.plugIn(touches(2, { { 0.020, 200 }, { 0.040, -1 } }));
    devices.plugIn(EvdevRecording::parseEvemu("N: Keyboard\nE: 0.000000 0001 001e 0001\n"));

    devices.setReadable(false);
    EXPECT_TRUE(devices.createDeviceList().empty());
    devices.setReadable(true);
    auto list = devices.createDeviceList();
    ASSERT_EQ(list.size(), 2u); // the keyboard has no multitouch axes

    std::vector<Received> received;
    for (int i = 0; i < 2; ++i) {
        list[static_cast<size_t>(i)]->registerContactFrameCallback(
            [&, i](std::span<const TrackpadContact> contacts, double time) {
                received.push_back({ i, { contacts.begin(), contacts.end() }, time });
                EXPECT_DOUBLE_EQ(clock.now(), time); // the clock shows the frame's time while it is handled
            });
    }
    list[0]->start();
    list[1]->start();
    EXPECT_EQ(devices.startedDeviceCount(), 2);
    list[1]->stop();
    EXPECT_EQ(devices.startedDeviceCount(), 1);

    // The four frames go out in time order across both devices: 0.010 device 0, 0.020 device 1,
    // 0.030 device 0, 0.040 device 1.
    EXPECT_EQ(devices.deliverAll(nullptr), 4);
    ASSERT_EQ(received.size(), 2u); // the stopped device's frames are decoded but go nowhere
    EXPECT_EQ(received[0].device, 0);
    EXPECT_FLOAT_EQ(received[0].contacts.at(0).x, 0.1f);
    EXPECT_DOUBLE_EQ(received[0].time, 1000.010);
    EXPECT_FLOAT_EQ(received[1].contacts.at(0).x, 0.3f);
    // The clock stays at the last frame's time, including a frame for a stopped device.
    EXPECT_DOUBLE_EQ(clock.now(), 1000.040);
    EXPECT_FALSE(devices.deliverNextFrame());
}

TEST(ReplayMultitouchDevices, UnpluggingLiftsTheFingersAndTellsObserversOnTheMainQueue)
{
    ReplayMultitouchDevices devices;
    devices.plugIn(touches(1, { { 0.010, 100 }, { 0.020, 200 } }));
    int changes = 0;
    auto observation = devices.observeDevices([&] { ++changes; });

    auto list = devices.createDeviceList();
    ASSERT_EQ(list.size(), 1u);
    std::vector<size_t> sizes;
    list[0]->registerContactFrameCallback(
        [&](std::span<const TrackpadContact> contacts, double) { sizes.push_back(contacts.size()); });
    ASSERT_EQ(list[0]->start(), 0);
    ASSERT_TRUE(devices.deliverNextFrame());

    devices.unplug(0);
    // The frame delivered before unplug has one contact; unplug then sends an empty frame
    // synchronously.
    EXPECT_EQ(sizes, (std::vector<size_t> { 1, 0 }));
    EXPECT_EQ(changes, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(devices.createDeviceList().empty());
    EXPECT_FALSE(devices.deliverNextFrame()); // the rest of its stream is gone with it
    EXPECT_LT(list[0]->start(), 0);

    observation.reset();
    // The observation was reset, so this plug-in is not counted.
    devices.plugIn(touches(3, { { 0.5, 1 } }), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
}
