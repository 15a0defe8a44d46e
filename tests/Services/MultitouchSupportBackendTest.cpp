/*
 * Tests when a multitouch backend can be created from replayed devices and which backend receives
 * frames. Creation fails with no touchpad plugged in or with an unreadable one. Every started
 * backend arms all touchpads, but frames go only to the process-wide active backend, which is the
 * one started last. That includes frames read through an older backend's devices. Stopping another
 * backend leaves the active one in place, while stopping or destroying the active backend clears
 * it and stops its devices.
 */
#include "Services/MultitouchSupportBackend.h"

#include "support/TouchpadHarness.h"

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::TouchpadHarness;

TEST(MultitouchSupportBackend, ExistsOnlyWithAReadableTouchpad)
{
    ReplayMultitouchDevices devices;
    // With no device plugged in, create gives null.
    EXPECT_EQ(MultitouchSupportBackend::create(devices), nullptr);
    devices.plugIn(TouchpadHarness::blankTouchpad());
    devices.setReadable(false);
    EXPECT_EQ(MultitouchSupportBackend::create(devices), nullptr);
    devices.setReadable(true);
    EXPECT_NE(MultitouchSupportBackend::create(devices), nullptr);
}

TEST(MultitouchSupportBackend, ArmsEveryTouchpadAndFramesReachOnlyTheBackendThatStartedLast)
{
    ReplayMultitouchDevices devices;
    const size_t first = devices.plugIn(TouchpadHarness::blankTouchpad());
    devices.plugIn(TouchpadHarness::blankTouchpad());
    auto older = MultitouchSupportBackend::create(devices);
    auto newer = MultitouchSupportBackend::create(devices);
    ASSERT_TRUE(older && newer);
    int olderFrames = 0;
    int newerFrames = 0;
    older->onContacts = [&](std::span<const TrackpadContact>) { ++olderFrames; };
    newer->onContacts = [&](std::span<const TrackpadContact> frame) {
        ++newerFrames;
        EXPECT_EQ(frame.size(), 1u);
    };
    const TrackpadContact finger { 1, 1, 0.5f, 0.5f, 1.0f, 10.0f };

    // start returns the number of touchpads it armed, here both plugged ones.
    EXPECT_EQ(older->start(), 2);
    EXPECT_EQ(older->activeDeviceCount(), 2);
    devices.deliverFrame(first, { &finger, 1 }, 0.1);
    EXPECT_EQ(olderFrames, 1);

    EXPECT_EQ(newer->start(), 2);
    EXPECT_EQ(MultitouchSupportBackend::activeBackend(), newer);
    olderFrames = newerFrames = 0;
    devices.deliverFrame(first, { &finger, 1 }, 0.2);
    EXPECT_EQ(olderFrames, 0);
    // Device `first` is now armed by both backends, so one delivered frame arrives twice, and both
    // copies go to the newer backend.
    EXPECT_EQ(newerFrames, 2) << "the older backend's device still reads, and hands to the newer";

    older->stop();
    EXPECT_EQ(older->activeDeviceCount(), 0);
    EXPECT_EQ(MultitouchSupportBackend::activeBackend(), newer) << "stopping another backend leaves the active one";
    newerFrames = 0;
    devices.deliverFrame(first, { &finger, 1 }, 0.3);
    // Once the older backend has released its devices, each frame arrives only once.
    EXPECT_EQ(newerFrames, 1);

    newer->stop();
    EXPECT_EQ(MultitouchSupportBackend::activeBackend(), nullptr);
    // The older backend stopped earlier, so stopping the newer one leaves no device started, and
    // later frames reach nobody.
    EXPECT_EQ(devices.startedDeviceCount(), 0);
    devices.deliverFrame(first, { &finger, 1 }, 0.4);
    EXPECT_EQ(newerFrames, 1);

    // Destroying a started backend stops its devices.
    newer->start();
    EXPECT_EQ(devices.startedDeviceCount(), 2);
    newer.reset();
    // Dropping the last reference destroys the backend, and its destructor stops the two devices
    // it had armed.
    EXPECT_EQ(devices.startedDeviceCount(), 0);
    EXPECT_EQ(MultitouchSupportBackend::activeBackend(), nullptr);
}
