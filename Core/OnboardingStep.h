#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavirel {

// The first-run tour's steps, in order. The raw values are stored (under "onboardingStep") so that an
// interrupted tour resumes where it was; they must never change. The tour header shows the raw value
// as the position ("2 of 5").
enum class OnboardingStep : int { welcome = 1, volume = 2, modifier = 3, threeFinger = 4, complete = 5 };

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

// The step whose raw value this is; nothing for any other number.
constexpr std::optional<OnboardingStep> onboardingStepFromRawValue(int64_t raw)
{
    if (raw < rawValue(OnboardingStep::welcome) || raw > rawValue(OnboardingStep::complete))
        return std::nullopt;
    return static_cast<OnboardingStep>(raw);
}

constexpr int onboardingStepCount = static_cast<int>(allCases<OnboardingStep>().size());

} // namespace tavirel
