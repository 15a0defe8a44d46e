/*
 * Checks that palm detection has hysteresis. A finger becomes a palm at size 3 or major axis 15. A
 * palm stays one down to size 2.5 or major axis 12. For example, size 2.8 with axis 10 stays a
 * palm but does not turn a finger into one.
 */
#include "Core/TrackpadContactClassification.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavirel;

TEST(TrackpadContactClassification, PalmTestHasHysteresis)
{
    struct Case {
        float size;
        float majorAxis;
        // The result when the contact was a finger in the previous frame.
        bool finger; // was a finger before: becomes a palm?
        bool palm; // was a palm before: stays one?
    };
    const std::vector<Case> cases {
        { 2.8f, 10, false, true },
        { 2.4f, 11, false, false },
        { 1, 15, true, true },
        { 3, 0, true, true },
        { 2.99f, 14.99f, false, true },
        { 2.5f, 0, false, true },
        { 0, 12, false, true },
        { 2.49f, 11.99f, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", major axis " << c.majorAxis);
        // The two-argument call behaves like passing false, that is, a contact that was a finger.
        EXPECT_EQ(TrackpadContactClassification::isPalmLike(c.size, c.majorAxis), c.finger);
        EXPECT_EQ(TrackpadContactClassification::isPalmLike(c.size, c.majorAxis, false), c.finger);
        EXPECT_EQ(TrackpadContactClassification::isPalmLike(c.size, c.majorAxis, true), c.palm);
    }
}
