#pragma once

namespace tavirel {

// Suppresses gestures while the user types, except shortly after an action of the program's own (so a
// rotation that fires arrow keys keeps going).
struct AccidentalInputGuard {
    double typingWindow; // seconds after a key-down during which gestures are refused
    double continuationWindow; // seconds after an own synthetic action during which typing is ignored

    explicit AccidentalInputGuard(double typingWindow = 0.4, double continuationWindow = 1.0);

    // Both arguments are seconds; "never" is +infinity.
    bool allowsGesture(double secondsSinceKeyDown, double secondsSinceOwnSyntheticAction) const;
};

} // namespace tavirel
