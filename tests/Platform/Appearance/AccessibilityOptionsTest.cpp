/*
 * Tests the accessibility options. It covers parsing of the override variable and of gsettings
 * output, and the system options reading and monitoring desktop settings through a fake gsettings
 * program. It also covers change announcements from the in-memory options and swapping the shared
 * instance. The tests steer the fake program through FAKE_* variables and read the calls it made
 * from a log file, so the fixture sets the log path and clears the variables after each test.
 */
#include "Platform/Appearance/AccessibilityOptions.h"

#include "Platform/Time/Scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
#include "Platform/Appearance/SystemAccessibilityOptions.h"
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;

namespace {

// Path of the fake gsettings program in the test fixtures.
const QString fakeGsettings = QStringLiteral(TAVIREL_FIXTURES_DIR "/fake-gsettings");

TEST(AccessibilityOptions, OverrideVariableNamesTheOptionsThatAreOn)
{
    struct Case {
        const char* text;
        AccessibilitySettings expected;
    };
    // Members are reduceTransparency, increaseContrast, reduceMotion, then a fourth that is true
    // unless reduceTransparency is named. Names match exactly, spaces after commas are allowed,
    // and unknown or empty entries are skipped, so ReduceMotion sets nothing.
    const Case cases[] = {
        { "", { false, false, false, true } },
        { "reduceMotion", { false, false, true, true } },
        { "reduceTransparency, increaseContrast", { true, true, false, false } },
        { "reduceTransparency,increaseContrast,reduceMotion", { true, true, true, false } },
        { "ReduceMotion,bogus,,", { false, false, false, true } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessibilityOptions::parseOverride(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(AccessibilityOptions, ParsesWhatGsettingsPrints)
{
    // A bare true or false is read, with a trailing newline allowed; quoted or empty output gives
    // no value.
    EXPECT_EQ(SystemAccessibilityOptions::parseGsettingsBoolean("true\n"), std::optional<bool>(true));
    EXPECT_EQ(SystemAccessibilityOptions::parseGsettingsBoolean("false"), std::optional<bool>(false));
    EXPECT_EQ(SystemAccessibilityOptions::parseGsettingsBoolean("'true'"), std::nullopt);
    EXPECT_EQ(SystemAccessibilityOptions::parseGsettingsBoolean(""), std::nullopt);

    // A monitor line is a name, a colon and a boolean; other lines and non-boolean values give
    // nothing.
    const auto line = SystemAccessibilityOptions::parseMonitorLine("enable-animations: false\n");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->first, "enable-animations");
    EXPECT_FALSE(line->second);
    EXPECT_FALSE(SystemAccessibilityOptions::parseMonitorLine("garbage"));
    EXPECT_FALSE(SystemAccessibilityOptions::parseMonitorLine("high-contrast: 1"));
}

class SystemOptions : public ::testing::Test {
protected:
    // Points the fake program's log into a fresh temporary directory.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        log = dir.filePath("calls.log");
        qputenv("FAKE_GSETTINGS_LOG", log.toUtf8());
    }
    // Clears every variable the tests set, so one test's answers never reach the next.
    void TearDown() override
    {
        for (const char* name : { "FAKE_GSETTINGS_LOG", "FAKE_HIGH_CONTRAST", "FAKE_ANIMATIONS", "FAKE_MONITOR_ANIMATIONS" })
            qunsetenv(name);
    }
    // Returns each logged call as one line, or an empty list if no log was written.
    QStringList calls() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return { };
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString log;
    VirtualScheduler scheduler;
};

TEST_F(SystemOptions, ReadsContrastAndMotionFromTheDesktopSettings)
{
    qputenv("FAKE_HIGH_CONTRAST", "true");
    // Animations turned off read as reduceMotion on.
    qputenv("FAKE_ANIMATIONS", "false");
    SystemAccessibilityOptions options(scheduler, fakeGsettings);

    EXPECT_TRUE(options.increaseContrast());
    EXPECT_TRUE(options.reduceMotion());
    // Offscreen rendering keeps its alpha channel: no reason to reduce transparency.
    EXPECT_TRUE(options.compositorRunning());
    EXPECT_FALSE(options.reduceTransparency());

    // The log shows which schema and key each value came from.
    const QStringList made = calls();
    EXPECT_TRUE(made.contains("get org.gnome.desktop.a11y.interface high-contrast"));
    EXPECT_TRUE(made.contains("get org.gnome.desktop.interface enable-animations"));
}

TEST_F(SystemOptions, DesktopDefaultsLeaveEverythingOff)
{
    SystemAccessibilityOptions options(scheduler, fakeGsettings);
    // With no FAKE_* values set, the result matches an empty override.
    EXPECT_EQ(options.settings(), (AccessibilitySettings { false, false, false, true }));
}

TEST_F(SystemOptions, WithoutGsettingsEverythingKeepsItsDefault)
{
    // A program path that does not exist gives the defaults rather than failing.
    SystemAccessibilityOptions options(scheduler, dir.filePath("no-such-program"));
    EXPECT_EQ(options.settings(), (AccessibilitySettings { false, false, false, true }));
}

TEST_F(SystemOptions, AChangeReportedByTheMonitorIsAnnounced)
{
    qputenv("FAKE_MONITOR_ANIMATIONS", "false");
    SystemAccessibilityOptions options(scheduler, fakeGsettings);
    int changed = 0;
    QObject::connect(&options, &AccessibilityOptions::changed, [&] { ++changed; });
    // Wait (bounded) for the monitor process to print its line.
    const QDeadlineTimer deadline(5000);
    while (changed == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Exactly one announcement arrives, and the monitored value turned reduceMotion on.
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(options.reduceMotion());
    EXPECT_TRUE(calls().contains("monitor org.gnome.desktop.interface enable-animations"));
}

TEST(MemoryAccessibilityOptions, AnnouncesOnlyRealChanges)
{
    MemoryAccessibilityOptions options;
    int changed = 0;
    QObject::connect(&options, &AccessibilityOptions::changed, [&] { ++changed; });
    // Settings equal to the current ones announce nothing; the real change below announces once.
    options.setSettings({ });
    EXPECT_EQ(changed, 0);
    options.setSettings({ false, true, false, true });
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(options.increaseContrast());
}

TEST(AccessibilityOptions, SharedCanBeReplacedAndRestored)
{
    MemoryAccessibilityOptions replacement({ true, false, false, false });
    // A replacement becomes the shared instance. Passing nullptr afterwards makes shared() return
    // some other instance again.
    AccessibilityOptions::setShared(&replacement);
    EXPECT_EQ(&AccessibilityOptions::shared(), &replacement);
    AccessibilityOptions::setShared(nullptr);
    EXPECT_NE(&AccessibilityOptions::shared(), &replacement);
}

} // namespace
