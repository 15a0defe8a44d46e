#pragma once

#include "Core/OnboardingStep.h"

#include <optional>

namespace tavirel {

// The order of the tour's steps.
class OnboardingFlow {
public:
    OnboardingFlow() = delete;

    // The step one further on; nothing after `complete`.
    static constexpr std::optional<OnboardingStep> next(OnboardingStep step)
    {
        return onboardingStepFromRawValue(rawValue(step) + 1);
    }
    // The step one back; nothing before `welcome`.
    static constexpr std::optional<OnboardingStep> previous(OnboardingStep step)
    {
        return onboardingStepFromRawValue(rawValue(step) - 1);
    }
    // Where the welcome page's "Skip Tour" goes.
    static constexpr OnboardingStep welcomeSkipDestination = OnboardingStep::complete;
};

} // namespace tavirel
