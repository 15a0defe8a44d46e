/*
 * Feeds hand-built evdev multitouch event sequences into EvdevContactDecoder and checks the frames
 * it completes at each SYN_REPORT. The tests cover positions normalised to 0…1 with y flipped,
 * touch sizes scaled from millimetres or pressure, slot state carried across frames, and
 * out-of-range slots ignored. They also cover frames lost to SYN_DROPPED being discarded until the
 * full state is replayed, and a final lift at the end of the stream. The helpers describe a
 * five-slot clickpad, build single events and collect a copy of every completed frame.
 */
#include "Platform/Touchpad/EvdevContactDecoder.h"

#include <gtest/gtest.h>
#include <linux/input.h>

#include <limits>
#include <vector>

using namespace tavirel;

namespace {

// Builds a present axis as { present, minimum, maximum, resolution }, where a resolution of 0
// declares none.
EvdevTouchpadAxes::Axis axis(int32_t minimum, int32_t maximum, int32_t resolution = 0)
{
    return { true, minimum, maximum, resolution };
}

// A common clickpad: 101 x 57 mm at 12 units per mm, five slots.
EvdevTouchpadAxes clickpad()
{
    EvdevTouchpadAxes axes;
    axes.slot = axis(0, 4);
    axes.positionX = axis(0, 1216, 12);
    axes.positionY = axis(0, 680, 12);
    axes.toolType = axis(0, 2);
    return axes;
}

// Both builders fill EvdevEvent as { time, type, code, value }, and a SYN always carries value 0.
EvdevEvent abs(uint16_t code, int32_t value, double time = 0)
{
    return { time, EV_ABS, code, value };
}

EvdevEvent syn(uint16_t code = SYN_REPORT, double time = 0)
{
    return { time, EV_SYN, code, 0 };
}

// Feeds events; returns every completed frame.
std::vector<std::vector<TrackpadContact>> feed(EvdevContactDecoder& decoder, const std::vector<EvdevEvent>& events)
{
    std::vector<std::vector<TrackpadContact>> frames;
    for (const auto& event : events) {
        // A true result marks a completed frame; its contacts are copied at that point, before
        // later events change the decoder's state.
        if (decoder.feed(event))
            frames.emplace_back(decoder.frame().begin(), decoder.frame().end());
    }
    return frames;
}

std::vector<int32_t> ids(const std::vector<TrackpadContact>& frame)
{
    std::vector<int32_t> result;
    for (const auto& contact : frame)
        result.push_back(contact.id);
    return result;
}

} // namespace

TEST(EvdevContactDecoder, NormalisesPositionsWithYPointingUp)
{
    EvdevContactDecoder decoder(clickpad());
    // 304 / 1216 and 170 / 680 are both 0.25, and flipping y makes the second 0.75; the far corner
    // 1216, 680 lands at x 1, y 0.
    const auto frames = feed(decoder,
        { abs(ABS_MT_TRACKING_ID, 40), abs(ABS_MT_POSITION_X, 304), abs(ABS_MT_POSITION_Y, 170), abs(ABS_MT_SLOT, 1),
            abs(ABS_MT_TRACKING_ID, 41), abs(ABS_MT_POSITION_X, 1216), abs(ABS_MT_POSITION_Y, 680),
            syn(SYN_REPORT, 12.5) });
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 2u);
    EXPECT_EQ(frames[0][0].id, 40);
    EXPECT_FLOAT_EQ(frames[0][0].x, 0.25f);
    EXPECT_FLOAT_EQ(frames[0][0].y, 0.75f); // near the top edge of the pad is near y = 1
    EXPECT_GT(frames[0][0].state, 0);
    EXPECT_FLOAT_EQ(frames[0][1].x, 1.0f);
    EXPECT_FLOAT_EQ(frames[0][1].y, 0.0f);
    // The frame takes its time from the SYN_REPORT that ended it.
    EXPECT_DOUBLE_EQ(decoder.frameTime(), 12.5);
}

TEST(EvdevContactDecoder, ScalesSizeSoPalmThresholdsKeepTheirMeaning)
{
    // Each case names which size axes the device declares, the raw values sent, the tool type, and
    // the expected size and major axis in millimetres.
    struct Case {
        const char* what;
        bool major, minor, pressure;
        int32_t majorValue, minorValue, pressureValue, tool;
        float size, majorAxis;
    };
    // Touch sizes in surface units at 12 per mm; pressure 0…255.
    const Case cases[] = {
        { "fingertip, major only: 10 mm", true, false, false, 120, 0, 0, MT_TOOL_FINGER, 1.25f, 10.0f },
        { "fingertip ellipse 10 x 8 mm", true, true, false, 120, 96, 0, MT_TOOL_FINGER, 1.0f, 10.0f },
        { "palm ellipse 30 x 20 mm", true, true, false, 360, 240, 0, MT_TOOL_FINGER, 7.5f, 30.0f },
        { "light finger by pressure", false, false, true, 0, 0, 51, MT_TOOL_FINGER, 1.2f, 6.0f },
        { "half pressure reaches the palm thresholds", false, false, true, 0, 0, 128, MT_TOOL_FINGER, 3.01f, 15.06f },
        { "major wins over pressure", true, false, true, 120, 0, 255, MT_TOOL_FINGER, 1.25f, 10.0f },
        { "no size at all", false, false, false, 0, 0, 0, MT_TOOL_FINGER, 0.0f, 0.0f },
        { "the device calls it a palm", true, false, false, 120, 0, 0, MT_TOOL_PALM, 3.0f, 15.0f },
        { "negative sizes are none", true, false, false, -50, 0, 0, MT_TOOL_FINGER, 0.0f, 0.0f },
    };
    // The expected values fit size = major × minor / 80 with a missing minor taken as the major
    // (10 × 8 / 80 = 1.0, 10 × 10 / 80 = 1.25). With pressure alone, a fraction p of the range
    // gives size 6p and axis 30p (51 / 255 = 0.2 gives 1.2 and 6 mm). A declared palm gets the
    // same 3 and 15 mm as half pressure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EvdevTouchpadAxes axes = clickpad();
        // Only the axes a case names are declared, while events for all of them are sent
        // regardless.
        if (c.major)
            axes.touchMajor = axis(0, 1216);
        if (c.minor)
            axes.touchMinor = axis(0, 1216);
        if (c.pressure)
            axes.pressure = axis(0, 255);
        EvdevContactDecoder decoder(axes);
        const auto frames = feed(decoder,
            { abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, 600), abs(ABS_MT_POSITION_Y, 300),
                abs(ABS_MT_TOUCH_MAJOR, c.majorValue), abs(ABS_MT_TOUCH_MINOR, c.minorValue),
                abs(ABS_MT_PRESSURE, c.pressureValue), abs(ABS_MT_TOOL_TYPE, c.tool), syn() });
        ASSERT_EQ(frames.size(), 1u);
        // The 0.03 tolerance covers rounding such as 128 / 255 × 6 ≈ 3.01.
        EXPECT_NEAR(frames[0][0].size, c.size, 0.03f);
        EXPECT_NEAR(frames[0][0].majorAxis, c.majorAxis, 0.03f);
    }
}

TEST(EvdevContactDecoder, TouchSizeWithoutResolutionsAssumesALaptopPadWidth)
{
    EvdevTouchpadAxes axes = clickpad();
    axes.positionX.resolution = 0;
    axes.touchMajor = axis(0, 255);
    EvdevContactDecoder decoder(axes);
    // 1216 units over an assumed 100 mm: 146 units are 12 mm.
    const auto frames = feed(decoder, { abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_TOUCH_MAJOR, 146), syn() });
    ASSERT_EQ(frames.size(), 1u);
    // 146 / (1216 / 100) = 12.0 mm, within the 0.05 tolerance.
    EXPECT_NEAR(frames[0][0].majorAxis, 12.0f, 0.05f);
}

TEST(EvdevContactDecoder, KeepsSlotsAcrossFramesAndDropsLiftedContacts)
{
    EvdevContactDecoder decoder(clickpad());
    // Slot 2 is filled first, then slot 0; the fourth frame lifts slot 2, and the fifth is a bare
    // SYN_REPORT.
    const auto frames = feed(decoder,
        {
            abs(ABS_MT_SLOT, 2), abs(ABS_MT_TRACKING_ID, 7), abs(ABS_MT_POSITION_X, 100), syn(), abs(ABS_MT_SLOT, 0),
            abs(ABS_MT_TRACKING_ID, 8), abs(ABS_MT_POSITION_X, 200), syn(),
            // Only what changed is sent: slot 2 keeps its position.
            abs(ABS_MT_POSITION_X, 210), syn(), abs(ABS_MT_SLOT, 2), abs(ABS_MT_TRACKING_ID, -1), syn(),
            syn(), // a frame with no change still reports the contacts
        });
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(ids(frames[0]), (std::vector<int32_t> { 7 }));
    // Contacts are listed by slot number, not by when they touched: slot 0 holds 8 and slot 2
    // holds 7.
    EXPECT_EQ(ids(frames[1]), (std::vector<int32_t> { 8, 7 })); // slot order
    // The current slot stays 0 after the second frame, so the bare position update moves contact
    // 8.
    EXPECT_FLOAT_EQ(frames[2][0].x * 1216, 210);
    EXPECT_FLOAT_EQ(frames[2][1].x * 1216, 100);
    EXPECT_EQ(ids(frames[3]), (std::vector<int32_t> { 8 }));
    EXPECT_EQ(ids(frames[4]), (std::vector<int32_t> { 8 }));
}

// Slot maxima up to the largest a header can give (where "maximum + 1" no longer fits) keep the slots the
// decoder has room for.
TEST(EvdevContactDecoder, IgnoresSlotsOutsideTheDevicesRange)
{
    // Both a moderate maximum of 40 and INT_MAX, where maximum + 1 overflows, are tried.
    for (int32_t slotMaximum : { 40, std::numeric_limits<int32_t>::max() }) {
        SCOPED_TRACE(slotMaximum);
        EvdevTouchpadAxes axes = clickpad();
        axes.slot = axis(0, slotMaximum); // more than the decoder keeps
        EvdevContactDecoder decoder(axes);
        const auto frames = feed(decoder,
            {
                abs(ABS_MT_SLOT, 40),
                abs(ABS_MT_TRACKING_ID, 5),
                abs(ABS_MT_POSITION_X, 1),
                abs(ABS_MT_SLOT, -1),
                abs(ABS_MT_TRACKING_ID, 6),
                abs(ABS_MT_SLOT, std::numeric_limits<int32_t>::max()),
                abs(ABS_MT_TRACKING_ID, 7),
                abs(ABS_MT_SLOT, 0),
                abs(ABS_MT_TRACKING_ID, 8),
                abs(ABS_MT_SLOT, EvdevContactDecoder::maxSlots - 1),
                abs(ABS_MT_TRACKING_ID, 9),
                syn(),
            });
        ASSERT_EQ(frames.size(), 1u);
        // Slots 40, -1 and INT_MAX are skipped along with the events sent while they are selected,
        // while slots 0 and maxSlots - 1 survive.
        EXPECT_EQ(ids(frames[0]), (std::vector<int32_t> { 8, 9 }));
    }
}

// Ranges as wide as the kernel's 32-bit fields allow still normalise to 0…1.
TEST(EvdevContactDecoder, WidestPositionAndPressureRangesNormalise)
{
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int32_t highest = std::numeric_limits<int32_t>::max();
    EvdevTouchpadAxes axes = clickpad();
    // The span from lowest to highest does not fit in 32 bits, so this checks normalisation at the
    // extremes.
    axes.positionX = axis(lowest, highest);
    axes.positionY = axis(lowest, highest);
    axes.pressure = axis(lowest, highest);
    EvdevContactDecoder decoder(axes);
    const auto frames = feed(decoder,
        { abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, highest), abs(ABS_MT_POSITION_Y, highest),
            abs(ABS_MT_PRESSURE, highest), syn() });
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].size(), 1u);
    EXPECT_FLOAT_EQ(frames[0][0].x, 1.0f);
    EXPECT_FLOAT_EQ(frames[0][0].y, 0.0f);
    // The full pressure range gives size 6, the top of the pressure scale seen in the size test.
    EXPECT_FLOAT_EQ(frames[0][0].size, 6.0f);
}

TEST(EvdevContactDecoder, DropsThePartialFrameAfterSynDroppedAndRebuildsFromTheFullState)
{
    EvdevContactDecoder decoder(clickpad());
    feed(decoder,
        { abs(ABS_MT_TRACKING_ID, 1), abs(ABS_MT_POSITION_X, 100), abs(ABS_MT_SLOT, 1), abs(ABS_MT_TRACKING_ID, 2),
            syn() });

    const auto frames = feed(decoder,
        {
            abs(ABS_MT_POSITION_X, 999),
            syn(SYN_DROPPED, 1.0),
            abs(ABS_MT_TRACKING_ID, 3),
            syn(SYN_REPORT, 1.1), // the tail of a lost frame: no frame
            // The full state: slot 0 lifted meanwhile, slot 1 moved.
            abs(ABS_MT_SLOT, 0),
            abs(ABS_MT_TRACKING_ID, -1),
            abs(ABS_MT_SLOT, 1),
            abs(ABS_MT_TRACKING_ID, 2),
            abs(ABS_MT_POSITION_X, 608),
            abs(ABS_MT_POSITION_Y, 340),
            syn(SYN_REPORT, 1.2),
        });
    // Only the SYN_REPORT at 1.2 yields a frame. The one at 1.1 merely closes the frame broken by
    // the drop, so the X of 999 and tracking id 3 never show.
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(ids(frames[0]), (std::vector<int32_t> { 2 }));
    // 608 / 1216 = 0.5, taken from the replayed state.
    EXPECT_FLOAT_EQ(frames[0][0].x, 0.5f);
    EXPECT_DOUBLE_EQ(decoder.frameTime(), 1.2);
}

TEST(EvdevContactDecoder, ASynDroppedStormWithoutStateForgetsTheContacts)
{
    EvdevContactDecoder decoder(clickpad());
    feed(decoder, { abs(ABS_MT_TRACKING_ID, 1), syn() });
    std::vector<EvdevEvent> storm;
    // Each round is a drop, a stray position and a report that only closes the broken frame.
    for (int i = 0; i < 50; ++i) {
        storm.push_back(syn(SYN_DROPPED));
        storm.push_back(abs(ABS_MT_POSITION_X, i));
        storm.push_back(syn());
    }
    // No full state follows any drop, so contact 1 is never restored.
    EXPECT_TRUE(feed(decoder, storm).empty());
    // Movement of a forgotten contact shows nothing; a new touch shows again.
    const auto frames = feed(decoder, { abs(ABS_MT_POSITION_X, 5), syn(), abs(ABS_MT_TRACKING_ID, 4), syn() });
    ASSERT_EQ(frames.size(), 2u);
    // The position update alone gives an empty frame, so contact 1 is gone.
    EXPECT_TRUE(frames[0].empty());
    EXPECT_EQ(ids(frames[1]), (std::vector<int32_t> { 4 }));
}

TEST(EvdevContactDecoder, EndOfStreamLiftsOnlyWhenFingersWereDown)
{
    EvdevContactDecoder decoder(clickpad());
    // Nothing is down yet, so there is no lift to report.
    EXPECT_FALSE(decoder.endOfStream(1.0));

    feed(decoder, { abs(ABS_MT_TRACKING_ID, 1), syn(), abs(ABS_MT_POSITION_X, 3) }); // ends inside a frame
    // The position pending inside the unfinished frame never appears; the lift frame is empty and
    // carries the given end time.
    ASSERT_TRUE(decoder.endOfStream(2.0));
    EXPECT_TRUE(decoder.frame().empty());
    EXPECT_DOUBLE_EQ(decoder.frameTime(), 2.0);
    // After the lift no contacts remain, so a second end reports nothing.
    EXPECT_FALSE(decoder.endOfStream(3.0));
}
