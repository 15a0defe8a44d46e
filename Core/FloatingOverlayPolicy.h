#pragma once

namespace tavirel {

// Whether a level change or an action shows the HUD: only while the HUD switch is on and the first-run
// tour is not showing (the tour draws its own dial). Gestures, outside changes and the level commands
// all decide by it.
class FloatingOverlayPolicy {
public:
    FloatingOverlayPolicy() = delete;

    static constexpr bool shouldShow(bool isEnabled, bool onboardingVisible) { return isEnabled && !onboardingVisible; }
};

} // namespace tavirel
