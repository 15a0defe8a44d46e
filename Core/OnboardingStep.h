#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>

namespace tavirel {

// The five pages of the first-run tour, in order. The raw value is what the settings store keeps
// under "onboardingStep" and what the tour header shows as the position ("2 of 5").
enum class OnboardingStep { welcome = 1, volume = 2, modifier = 3, threeFinger = 4, complete = 5 };

template <>
constexpr auto allCases<OnboardingStep>()
{
    return std::array { OnboardingStep::welcome, OnboardingStep::volume, OnboardingStep::modifier,
        OnboardingStep::threeFinger, OnboardingStep::complete };
}

constexpr int rawValue(OnboardingStep step)
{
    return static_cast<int>(step);
}

// The step whose raw value is `raw` (1…5); nothing for any other number.
constexpr std::optional<OnboardingStep> onboardingStepFromRawValue(long long raw)
{
    for (OnboardingStep step : allCases<OnboardingStep>()) {
        if (rawValue(step) == raw)
            return step;
    }
    return std::nullopt;
}

constexpr int onboardingStepCount = static_cast<int>(allCases<OnboardingStep>().size());

} // namespace tavirel
