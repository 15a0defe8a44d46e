#pragma once

#include "Services/HapticFeedbackService.h"

namespace tavirel {

// The tour's two touchpad patterns, both played at once: the light alignment tap on every step
// change, the stronger level-change tap when a practice is done.
class OnboardingHaptics {
public:
    explicit OnboardingHaptics(HapticFeedbackPerforming& performer) : performer_(performer) { }

    void step() { performer_.perform(HapticDetent::Strength::subtle); }
    void success() { performer_.perform(HapticDetent::Strength::strong); }

private:
    HapticFeedbackPerforming& performer_;
};

} // namespace tavirel
