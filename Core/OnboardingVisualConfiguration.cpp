/*
 * Reads the tour's developer switches from the environment on every call: a starting step, parsed
 * strictly as a base-10 integer and then mapped to a step, and a demo flag.
 */
#include "Core/OnboardingVisualConfiguration.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace tavirel {

std::optional<long long> OnboardingVisualConfiguration::parseInteger(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign; either is the one sign allowed here.
    if (!text.empty() && text.front() == '+') {
        // from_chars itself accepts a leading minus, so after a plus a minus is refused here, or
        // "+-3" would pass.
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse fails: "12x" stops at the x, and an empty string or an out-of-range number
    // reports an error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<OnboardingStep> OnboardingVisualConfiguration::initialStepOverride()
{
    const char* text = std::getenv("TAVIREL_ONBOARDING_STEP");
    if (!text)
        text = std::getenv("TAVIREL_UI_LAB_ONBOARDING_STEP");
    if (!text)
        return std::nullopt;
    const std::optional<long long> raw = parseInteger(text);
    return raw ? onboardingStepFromRawValue(*raw) : std::nullopt;
}

bool OnboardingVisualConfiguration::isDemo()
{
    const char* text = std::getenv("TAVIREL_ONBOARDING_DEMO");
    return text && std::strcmp(text, "1") == 0;
}

} // namespace tavirel
