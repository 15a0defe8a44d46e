#pragma once

#include "Core/ControlTarget.h"
#include "Core/OnboardingStep.h"

namespace tavirel {

// How practice events count.
class OnboardingPracticePolicy {
public:
    OnboardingPracticePolicy() = delete;

    // Whole percentage points of counted change that complete the two rotation practices.
    static constexpr int practiceGoal = 8;

    // A rotation that drives actions changes no level, so on the zeri page its key steps (dial
    // ticks) count instead of adjustments.
    static constexpr bool acceptsDialTick(OnboardingStep step, ControlTarget target)
    {
        return step == OnboardingStep::volume && target == ControlTarget::actions;
    }
    // A turn back never takes progress away.
    static constexpr int updatedProgress(int progress, int delta)
    {
        return progress + (delta > 0 ? delta : 0);
    }
};

} // namespace tavirel
