/*
 * Admits a gesture by comparing two elapsed times against the guard's windows.
 */
#include "Core/AccidentalInputGuard.h"

namespace tavirel {

AccidentalInputGuard::AccidentalInputGuard(double typingWindow, double continuationWindow)
    : typingWindow(typingWindow)
    , continuationWindow(continuationWindow)
{
}

bool AccidentalInputGuard::allowsGesture(double secondsSinceKeyDown, double secondsSinceOwnSyntheticAction) const
{
    // With defaults, a key 0.1 s ago and an own action 0.5 s ago: allowed; with the action 2 s
    // ago: refused.
    if (secondsSinceOwnSyntheticAction < continuationWindow)
        return true;
    return secondsSinceKeyDown >= typingWindow;
}

} // namespace tavirel
