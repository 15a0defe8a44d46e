/*
 * Drives BrightnessService through LinuxDisplayServices over a temporary sysfs backlight folder,
 * whose writes reach the FakeLogin1 object on a private system bus. SetUp creates two backlight
 * devices, one screen "eDP-1" under the pointer and a gamma table for that screen, then builds the
 * service from these layers. The tests check the SetBrightness calls the fake records, the gamma
 * formula calls and the defaults store, covering normal writes, refused writes and a device with
 * no maximum.
 */
#include "Services/BrightnessService.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Display/LinuxDisplayServices.h"
#include "Platform/Log/Log.h"
#include "Platform/Display/MemoryDisplayGamma.h"
#include "Platform/Display/MemoryDisplays.h"
#include "support/FakeLogin1.h"
#include "support/SysfsBacklightFolder.h"

#include <gtest/gtest.h>
#include "Platform/Settings/MemoryDefaults.h"

using namespace tavirel;
using tavirel::test::FakeLogin1;

namespace {

// The real backlight layer over a temporary sysfs folder, writing through the fake logind on the
// private system bus. The pointer rests on the laptop panel "eDP-1".
class BrightnessServiceDbusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first, so a missing bus stops the test before any device or service is created.
        ASSERT_TRUE(login1.isRunning()) << "needs the private bus that scripts/test starts";
        // The firmware device sits at 30 of 100, which is 0.3. The raw device sits at 19200 of
        // 96000, which is 0.2. The service reporting 0.3 shows which of the two it chose.
        sysfs.add("acpi_video0", "firmware", "30", "100");
        sysfs.add("intel_backlight", "raw", "19200", "96000");
        displays->addScreen("eDP-1", QRect(0, 0, 1440, 900));
        displays->pointer = QPoint(10, 10);
        gamma->addDisplay("eDP-1");
        service = std::make_unique<BrightnessService>(defaults,
            BrightnessService::Layers { displays, std::make_shared<LinuxDisplayServices>(sysfs.root()), gamma });
    }

    FakeLogin1 login1;
    test::SysfsBacklightFolder sysfs;
    MemoryDefaults defaults;
    std::shared_ptr<MemoryDisplays> displays = std::make_shared<MemoryDisplays>();
    std::shared_ptr<MemoryDisplayGamma> gamma = std::make_shared<MemoryDisplayGamma>();
    std::unique_ptr<BrightnessService> service;
};

TEST_F(BrightnessServiceDbusTest, WritesReachSetBrightnessWithTheDeviceAndItsValue)
{
    // Read before the first write, so the value comes straight from the sysfs files.
    EXPECT_FLOAT_EQ(service->currentLevel(), 0.3f); // the firmware device wins over the raw one
    service->setLevel(0.25f);
    // apply starts from 0.3, the device's level, not from the 0.25 just set, and adds 0.45 of the
    // step.
    EXPECT_FLOAT_EQ(service->apply(0.2f), 0.39f); // 0.3 + 0.2 × 0.45
    const auto calls = login1.brightnessCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].subsystem, "backlight");
    EXPECT_EQ(calls[0].name, "acpi_video0");
    // Levels reach logind scaled to the device maximum: 0.25 × 100 = 25, and 0.39 × 100 = 39.
    EXPECT_EQ(calls[0].value, 25u);
    EXPECT_EQ(calls[1].value, 39u);
    EXPECT_TRUE(gamma->formulaCalls.empty());
    EXPECT_FALSE(defaults.contains("gammaBrightness_eDP-1"));
}

TEST_F(BrightnessServiceDbusTest, RefusedWriteKeepsTheGestureGoingAndLogsOnce)
{
    // From here on, the fake refuses the brightness writes.
    login1.setFailing(false, true);
    Log::Capture capture;
    service->setLevel(0.8f);
    EXPECT_FLOAT_EQ(service->apply(0.2f), 0.39f);
    // The second step continues from the gesture's 0.39, giving 0.39 + 0.09 = 0.48, even though no
    // write was accepted.
    EXPECT_FLOAT_EQ(service->apply(0.2f), 0.48f);
    EXPECT_TRUE(login1.brightnessCalls().empty());
    EXPECT_TRUE(gamma->formulaCalls.empty()) << "a refused backlight write does not switch to gamma";
    const QStringList lines = capture.lines().filter("SetBrightness of backlight acpi_video0 failed: ");
    // Three writes were refused (one setLevel and two apply calls), yet exactly one log line names
    // the failure.
    ASSERT_EQ(lines.size(), 1) << capture.lines().join('|').toStdString();
    EXPECT_TRUE(lines[0].contains("org.freedesktop.DBus.Error.AccessDenied"));

    // With writes accepted again, the next setLevel reaches logind as 50 of 100.
    login1.setFailing(false, false);
    service->setLevel(0.5f);
    ASSERT_EQ(login1.brightnessCalls().size(), 1u);
    EXPECT_EQ(login1.brightnessCalls()[0].value, 50u);
}

TEST_F(BrightnessServiceDbusTest, MissingMaximumSendsNothing)
{
    test::SysfsBacklightFolder broken;
    // This device has a current value but no maximum file.
    broken.add("intel_backlight", "raw", "10", nullptr);
    BrightnessService onBroken(defaults,
        { displays, std::make_shared<LinuxDisplayServices>(broken.root()), gamma });
    onBroken.setLevel(0.6f); // an unreadable backlight counts as none: gamma takes over
    EXPECT_TRUE(login1.brightnessCalls().empty());
    // The level went to the gamma layer once, and currentLevel then reports it back from the gamma
    // side.
    ASSERT_EQ(gamma->formulaCalls.size(), 1u);
    EXPECT_FLOAT_EQ(onBroken.currentLevel(), 0.6f);
}

} // namespace
