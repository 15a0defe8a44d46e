/*
 * Tests LinuxDisplayServices against a backlight tree built in a temporary folder, with one folder
 * per device holding type, brightness and max_brightness files. Each case builds a fresh tree,
 * points the service at its root and checks which device is chosen, how a level is worked out, and
 * what status and log lines come back when the tree is bad or empty. Log::Capture collects the log
 * lines of one case, so repeated failures can be counted.
 */
#include "Platform/LinuxDisplayServices.h"

#include "Platform/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavirel;

namespace {

// A stand-in for /sys/class/backlight: one folder per device with the files the kernel provides.
class SysfsBacklights {
public:
    // Makes the device folder first, then its three files; a null text leaves that one file out.
    void add(const QString& name, const char* type, const char* brightness, const char* maximum)
    {
        QDir(dir.path()).mkpath(name);
        write(name + "/type", type);
        write(name + "/brightness", brightness);
        write(name + "/max_brightness", maximum);
    }
    void write(const QString& file, const char* text)
    {
        // A null text models a missing file, which the bad-sysfs cases use for a missing
        // brightness or max_brightness.
        if (!text)
            return;
        QFile f(dir.filePath(file));
        // A fatal assertion here returns only from write, not from the test, so the test's later
        // checks still run.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QString root() const { return dir.path(); }

    // The folder and everything in it is removed when the helper goes, so each loop pass starts
    // from an empty tree.
    QTemporaryDir dir;
};

TEST(LinuxDisplayServices, PrefersFirmwareThenPlatformThenRaw)
{
    // Firmware beats raw, platform beats raw, and a type nobody knows loses to raw; the third case
    // expects amdgpu_bl0 over nv_backlight, both raw, one of them with a trailing newline.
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
        SysfsBacklights sysfs;
        for (const auto& [name, type] : c.devices)
            sysfs.add(name, type, "1", "2");
        LinuxDisplayServices services(sysfs.root());
        ASSERT_TRUE(services.chooseBacklight());
        EXPECT_EQ(services.chooseBacklight()->name, c.chosen);
    }
}

TEST(LinuxDisplayServices, ReadsBrightnessOverMaximum)
{
    SysfsBacklights sysfs;
    // The numbers end in a newline, as sysfs files do; 19200 / 96000 gives 0.2.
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
        SysfsBacklights sysfs;
        sysfs.add("intel_backlight", "raw", c.brightness, c.maximum);
        LinuxDisplayServices services(sysfs.root());
        Log::Capture capture;
        float level = 0.7f;
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::unreadable);
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::unreadable);
        EXPECT_FLOAT_EQ(level, 0.7f) << "a failed read leaves the level alone";
        // A write to a device whose brightness cannot be read fails with the same status.
        EXPECT_EQ(services.setBrightness("eDP-1", 0.5f), DisplayServices::unreadable);
        const QStringList lines = capture.lines().filter("intel_backlight has no readable brightness");
        // Two reads and one write give exactly two lines: the second read logs nothing more.
        EXPECT_EQ(lines.size(), 2) << "once for reads, once for writes: " << capture.lines().join('|').toStdString();
        EXPECT_TRUE(lines[0].startsWith("com.kestrune.tavirel.DisplayServices: "));
    }
}

TEST(LinuxDisplayServices, NoDeviceIsReportedOnce)
{
    SysfsBacklights sysfs;
    // An empty root and a root that does not exist both count as having no backlight.
    for (const QString& root : { sysfs.root(), sysfs.root() + "/missing" }) {
        LinuxDisplayServices services(root);
        Log::Capture capture;
        float level = 0;
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::noBacklight);
        EXPECT_EQ(services.getBrightness("eDP-1", &level), DisplayServices::noBacklight);
        // Two failed reads still give only one line naming the root.
        EXPECT_EQ(capture.lines().filter("No backlight device under " + root).size(), 1);
    }
}

} // namespace
