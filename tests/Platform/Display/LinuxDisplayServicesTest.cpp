/*
 * Tests LinuxDisplayServices against a fake sysfs backlight folder built afresh for each case. The
 * cases cover which device is chosen by its type, brightness read as a fraction of the maximum,
 * and malformed files. Malformed files must give the unreadable status, leave the caller's level
 * untouched and log once per kind of access. A missing device must give noBacklight and be logged
 * once.
 */
#include "Platform/Display/LinuxDisplayServices.h"

#include "Platform/Log/Log.h"
#include "support/SysfsBacklightFolder.h"

#include <gtest/gtest.h>

using namespace tavirel;
using tavirel::test::SysfsBacklightFolder;

namespace {

TEST(LinuxDisplayServices, PrefersFirmwareThenPlatformThenRaw)
{
    // Types rank firmware over platform over raw, and a trailing newline in a type file still
    // counts as raw. Between two raw devices the case expects amdgpu_bl0. An unknown type loses
    // even to raw.
    const struct {
        std::vector<std::pair<const char*, const char*>> devices; // name, type
        const char* chosen;
    } cases[] = {
        { { { "intel_backlight", "raw" }, { "acpi_video0", "firmware" } }, "acpi_video0" },
        { { { "intel_backlight", "raw" }, { "thinkpad_screen", "platform" } }, "thinkpad_screen" },
        { { { "nv_backlight", "raw\n" }, { "amdgpu_bl0", "raw" } }, "amdgpu_bl0" },
        { { { "odd", "something" }, { "intel_backlight", "raw" } }, "intel_backlight" },
    };
    for (const auto& c : cases) {
        SysfsBacklightFolder sysfs;
        for (const auto& [name, type] : c.devices)
            sysfs.add(name, type, "1", "2");
        LinuxDisplayServices services(sysfs.root());
        ASSERT_TRUE(services.chooseBacklight());
        EXPECT_EQ(services.chooseBacklight()->name, c.chosen);
    }
}

TEST(LinuxDisplayServices, ReadsBrightnessOverMaximum)
{
    SysfsBacklightFolder sysfs;
    // Brightness 19200 over maximum 96000 gives 0.2.
    sysfs.add("intel_backlight", "raw", "19200\n", "96000\n");
    LinuxDisplayServices services(sysfs.root());
    float level = -1;
    EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::success);
    EXPECT_FLOAT_EQ(level, 0.2f);
}

TEST(LinuxDisplayServices, BadSysfsGivesAStatusAndOneLogLine)
{
    const struct {
        const char* brightness;
        const char* maximum;
    } cases[] = { { nullptr, "100" }, { "50", nullptr }, { "50", "0" }, { "half", "100" }, { "", "100" } };
    for (const auto& c : cases) {
        SysfsBacklightFolder sysfs;
        sysfs.add("intel_backlight", "raw", c.brightness, c.maximum);
        LinuxDisplayServices services(sysfs.root());
        Log::Capture capture;
        float level = 0.7f;
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::unreadable);
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::unreadable);
        EXPECT_FLOAT_EQ(level, 0.7f) << "a failed read leaves the level alone";
        EXPECT_EQ(services.setBrightness("eDP-1", 0.5f), DisplayServices::unreadable);
        const QStringList lines = capture.lines().filter("intel_backlight has no readable brightness");
        // Two reads and one write yield exactly two lines, because reads and writes are each
        // reported once.
        EXPECT_EQ(lines.size(), 2) << "once for reads, once for writes: " << capture.lines().join('|').toStdString();
        EXPECT_TRUE(lines[0].startsWith("com.kestrune.tavirel.DisplayServices: "));
    }
}

TEST(LinuxDisplayServices, NoDeviceIsReportedOnce)
{
    SysfsBacklightFolder sysfs;
    // Both an empty root and a root that does not exist must report no device, with one log line
    // each.
    for (const QString& root : { sysfs.root(), sysfs.root() + "/missing" }) {
        LinuxDisplayServices services(root);
        Log::Capture capture;
        float level = 0;
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::noBacklight);
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::noBacklight);
        EXPECT_EQ(capture.lines().filter("No backlight device under " + root).size(), 1);
    }
}

} // namespace
