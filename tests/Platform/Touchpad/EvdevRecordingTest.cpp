/*
 * Checks EvdevRecording's reader for evemu text recordings. The N line gives the device name, A
 * lines fill the axes the decoder uses, and E lines become events. Lines that cannot be read are
 * skipped and counted in malformedLines. loadEvemu is checked on a missing file and on every
 * .evemu fixture.
 */
#include "Platform/Touchpad/EvdevRecording.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <filesystem>

using namespace tavirel;

TEST(EvdevRecording, ReadsTheHeaderAxesAndEvents)
{
    // The A lines show their layout: code, minimum, maximum, two more fields and an optional
    // resolution, so the five-field y axis reads resolution 0. A line for an axis outside
    // EvdevTouchpadAxes is accepted without counting as malformed.
    const auto recording
        = EvdevRecording::parseEvemu("# EVEMU 1.3\n"
                                     "N: Some Touchpad #2\n"
                                     "I: 0018 06cb 7e7e 0100\n"
                                     "B: 03 03 00 00 00 00 80 e1 02\n"
                                     "A: 2f 0 4 0 0 0\n"
                                     "A: 35 -20 1216 0 0 12\n"
                                     "A: 36 0 680 4 0\r\n" // an older recording without the resolution, with a CR
                                     "A: 10 0 255 0 0 0\n" // an axis the decoder does not use
                                     "E: 0.000000 0003 0039 0042\t# EV_ABS / ABS_MT_TRACKING_ID 42\n"
                                     "E: 0.007012 0003 0039 -001\n"
                                     "E: 12.345678 0000 0000 0000    # ------------ SYN_REPORT (0) ----------\n");
    EXPECT_EQ(recording.name, "Some Touchpad #2");
    EXPECT_EQ(recording.malformedLines, 0);
    EXPECT_TRUE(recording.axes.slot.present);
    EXPECT_EQ(recording.axes.slot.maximum, 4);
    EXPECT_EQ(recording.axes.positionX.minimum, -20);
    EXPECT_EQ(recording.axes.positionX.resolution, 12);
    EXPECT_EQ(recording.axes.positionY.maximum, 680);
    EXPECT_EQ(recording.axes.positionY.resolution, 0);
    EXPECT_FALSE(recording.axes.touchMajor.present);
    EXPECT_TRUE(recording.axes.isUsable());

    // In E lines the type and code are hexadecimal and the value decimal, so 0042 gives 42 and
    // -001 gives -1. A trailing # comment after a tab or spaces is ignored.
    ASSERT_EQ(recording.events.size(), 3u);
    EXPECT_EQ(recording.events[0].type, EV_ABS);
    EXPECT_EQ(recording.events[0].code, ABS_MT_TRACKING_ID);
    EXPECT_EQ(recording.events[0].value, 42);
    EXPECT_DOUBLE_EQ(recording.events[1].time, 0.007012);
    EXPECT_EQ(recording.events[1].value, -1);
    EXPECT_DOUBLE_EQ(recording.events[2].time, 12.345678);
    EXPECT_EQ(recording.events[2].type, EV_SYN);
}

TEST(EvdevRecording, SkipsAndCountsMalformedLines)
{
    // Nine lines, of which only the 0007 event is well formed; every other line, including a final
    // one without a newline, counts as malformed.
    const auto recording = EvdevRecording::parseEvemu("A: 35 0 1216\n" // too few fields
                                                      "A: zz 0 1 0 0 0\n" // not hexadecimal
                                                      "E: 0.1\n" // cut off
                                                      "E: 0.100000 0003 00zz 0001\n" // not hexadecimal
                                                      "E: 0.100000 0003 0035\n" // no value
                                                      "E: 0.100000 0003 0035 99999999999\n" // beyond 32 bits
                                                      "E: 0.10000 0003 0035 1\n" // not microseconds
                                                      "E: 0.100000 0003 0035 0007\n"
                                                      "E: 0.2000"); // cut off without a newline
    EXPECT_EQ(recording.malformedLines, 8);
    ASSERT_EQ(recording.events.size(), 1u);
    EXPECT_EQ(recording.events[0].value, 7);
    // The cut-off A line for 35 leaves x absent, so the axes are not usable.
    EXPECT_FALSE(recording.axes.positionX.present);
    EXPECT_FALSE(recording.axes.isUsable());
}

TEST(EvdevRecording, LoadsEveryFixtureAndReportsAMissingFile)
{
    // A missing file gives an empty optional rather than an empty recording.
    EXPECT_FALSE(EvdevRecording::loadEvemu(std::string(TAVIREL_FIXTURES_DIR) + "/no-such.evemu").has_value());

    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIREL_FIXTURES_DIR)) {
        if (entry.path().extension() != ".evemu")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++fixtures;
        const auto recording = EvdevRecording::loadEvemu(entry.path().string());
        ASSERT_TRUE(recording.has_value());
        EXPECT_TRUE(recording->axes.isUsable());
        EXPECT_GT(recording->events.size(), 100u);
        // Of all the fixtures, only damaged-stream.evemu may contain malformed lines, and it must
        // contain some.
        EXPECT_EQ(recording->malformedLines > 0, entry.path().filename() == "damaged-stream.evemu");
    }
    EXPECT_GE(fixtures, 10);
}
