/*
 * Checks the accidental-input guard's two windows: a gesture is refused less than 0.4 s after a
 * key press, unless the program's own action came less than 1.0 s before.
 */
#include "Core/AccidentalInputGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace tavirel;

TEST(AccidentalInputGuard, TypingBlocksGesturesUnlessTheProgramJustActed)
{
    const double never = std::numeric_limits<double>::infinity();
    struct Case {
        double sinceKeyDown;
        double sinceOwnAction;
        bool allowed;
    };
    // Both bounds block only strictly inside: exactly 0.4 s since a key already allows, and
    // exactly 1.0 s since the program's own action no longer excuses a fresh key; infinity means
    // never.
    const std::vector<Case> cases {
        { 0.4, 5, true },
        { 0.39, 5, false },
        { 0.0, 0.99, true },
        { 0.0, 1.0, false },
        { 0.39, never, false },
        { never, never, true },
        { never, 1.0, true },
    };
    const AccidentalInputGuard guard;
    EXPECT_EQ(guard.typingWindow, 0.4);
    EXPECT_EQ(guard.continuationWindow, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sinceKeyDown << " s since a key, " << c.sinceOwnAction << " s since own");
        EXPECT_EQ(guard.allowsGesture(c.sinceKeyDown, c.sinceOwnAction), c.allowed);
    }
}
