#pragma once

#include <cstdint>
#include <optional>

namespace tavirel {

// The first-run tour's steps, in order. The raw values are stored (under "onboardingStep") so that an
// interrupted tour resumes where it was; they must never change.
enum class OnboardingStep : int { welcome = 1, volume = 2, modifier = 3, threeFinger = 4, complete = 5 };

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

} // namespace tavirel
