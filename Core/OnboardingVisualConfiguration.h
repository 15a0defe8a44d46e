#pragma once

#include "Core/OnboardingStep.h"

#include <optional>
#include <string_view>

namespace tavirel {

// The tour's developer switches, read from the process environment afresh at every use.
class OnboardingVisualConfiguration {
public:
    OnboardingVisualConfiguration() = delete;

    // TAVIREL_ONBOARDING_STEP, or only when that is absent TAVIREL_UI_LAB_ONBOARDING_STEP, as a
    // step's raw value. A value that is no whole number of 1…5 gives nothing (and a present but
    // invalid first variable does not fall back to the second).
    static std::optional<OnboardingStep> initialStepOverride();
    // TAVIREL_ONBOARDING_DEMO is exactly "1": every practice the tour starts on is done already.
    static bool isDemo();

    // A base-10 integer: an optional sign and digits, nothing else.
    static std::optional<long long> parseInteger(std::string_view text);
};

} // namespace tavirel
