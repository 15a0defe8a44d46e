/*
 * Drives the three-finger tap recogniser frame by frame, where each frame gives a finger count, a
 * position and a time in seconds. Only the frame in which the count drops to zero returns a
 * verdict. As the table shows, a tap needs the largest finger count to be exactly three, at most
 * 0.7 s from the first touching frame to the lift, and a position that never strays more than 0.06
 * from where it started. After each verdict the recogniser is idle again.
 */
#include "Core/MultiFingerTapRecognizer.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavirel;

namespace {

struct Frame {
    int fingers;
    double x;
    double y;
    double t;
};

// Feeds the frames; every frame but the last must return false. Returns the last frame's result.
bool feed(MultiFingerTapRecognizer& recognizer, const std::vector<Frame>& frames)
{
    // Stopping one short of the end leaves the last frame for the returned verdict; frames must
    // not be empty, since back() is read unconditionally.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_FALSE(recognizer.update(frames[i].fingers, frames[i].x, frames[i].y, frames[i].t)) << "frame " << i;
    const Frame& last = frames.back();
    return recognizer.update(last.fingers, last.x, last.y, last.t);
}

} // namespace

TEST(MultiFingerTapRecognizer, JudgesTheTouchWhenTheLastFingerLifts)
{
    struct Case {
        const char* name;
        std::vector<Frame> frames;
        bool tap;
    };
    // Times count from the first touching frame, so a lift at exactly 0.7 passes and one at 0.71
    // fails; a drift of 0.1 that returns still fails, since the largest drift counts rather than
    // the net one.
    const std::vector<Case> cases {
        { "three fingers, short and still", { { 3, 0.5, 0.5, 10.0 }, { 3, 0.51, 0.5, 10.1 }, { 0, 0, 0, 10.2 } }, true },
        { "fingers landing one by one in place", { { 1, 0.5, 0.5, 0 }, { 2, 0.5, 0.5, 0.02 }, { 3, 0.5, 0.5, 0.04 }, { 2, 0.5, 0.5, 0.2 }, { 0, 0, 0, 0.3 } }, true },
        { "four fingers for a moment", { { 3, 0.5, 0.5, 0 }, { 4, 0.5, 0.5, 0.05 }, { 3, 0.5, 0.5, 0.1 }, { 0, 0, 0, 0.2 } }, false },
        { "four from the start", { { 4, 0.5, 0.5, 0 }, { 3, 0.5, 0.5, 0.1 }, { 0, 0, 0, 0.2 } }, false },
        { "never more than two", { { 2, 0.5, 0.5, 0 }, { 0, 0, 0, 0.1 } }, false },
        { "exactly 0.7 s", { { 3, 0.5, 0.5, 0 }, { 0, 0, 0, 0.7 } }, true },
        { "0.71 s", { { 3, 0.5, 0.5, 0 }, { 0, 0, 0, 0.71 } }, false },
        { "centroid drifts exactly 0.06", { { 3, 0, 0, 0 }, { 3, 0.06, 0, 0.1 }, { 0, 0, 0, 0.2 } }, true },
        { "centroid drifts 0.0601", { { 3, 0, 0, 0 }, { 3, 0.0601, 0, 0.1 }, { 0, 0, 0, 0.2 } }, false },
        { "drift that came back still counts", { { 3, 0.5, 0.5, 0 }, { 3, 0.6, 0.5, 0.1 }, { 3, 0.5, 0.5, 0.15 }, { 0, 0, 0, 0.2 } }, false },
        { "arriving fingers move the centroid", { { 1, 0.3, 0.5, 0 }, { 3, 0.5, 0.5, 0.05 }, { 0, 0, 0, 0.2 } }, false },
        { "lifting while idle", { { 0, 0, 0, 0 } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MultiFingerTapRecognizer recognizer;
        EXPECT_EQ(feed(recognizer, c.frames), c.tap);
        // Whatever the verdict, the empty frame ends the gesture.
        EXPECT_FALSE(recognizer.isActive());
    }
}

TEST(MultiFingerTapRecognizer, EachTouchIsJudgedOnItsOwn)
{
    MultiFingerTapRecognizer recognizer;
    // A four-finger touch leaves nothing behind for the next one.
    EXPECT_FALSE(feed(recognizer, { { 4, 0.5, 0.5, 0 }, { 0, 0, 0, 0.1 } }));
    // The four-finger touch ended at 0.1, so this touch starting at 1.0 is judged only by its own
    // count, time and position.
    EXPECT_TRUE(feed(recognizer, { { 3, 0.2, 0.2, 1.0 }, { 0, 0, 0, 1.1 } }));
    // Only the first empty frame completes a tap.
    EXPECT_FALSE(recognizer.update(0, 0, 0, 1.2));

    // An abandoned gesture is forgotten.
    EXPECT_FALSE(recognizer.update(3, 0.5, 0.5, 2.0));
    // Without the reset, the three-finger touch begun at 2.0 would still be open, and the empty
    // frame 0.1 s later with no drift would meet every rule of a tap.
    recognizer.reset();
    EXPECT_FALSE(recognizer.isActive());
    EXPECT_FALSE(recognizer.update(0, 0, 0, 2.1));
}
