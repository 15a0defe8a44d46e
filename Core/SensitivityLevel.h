#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// How strongly rotation moves a level. The stored name is what the settings file keeps and must never
// change; the title is what the user sees.
enum class SensitivityLevel { low, medium, high };

// Every case in menu order.
constexpr std::array<SensitivityLevel, 3> allSensitivityLevels()
{
    return { SensitivityLevel::low, SensitivityLevel::medium, SensitivityLevel::high };
}

constexpr std::string_view storedName(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::low: return "low";
    case SensitivityLevel::medium: return "medium";
    case SensitivityLevel::high: return "high";
    }
    return "medium";
}

// List identity for views: the stored name.
constexpr std::string_view id(SensitivityLevel level) { return storedName(level); }

constexpr std::string_view title(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::low: return "Low";
    case SensitivityLevel::medium: return "Medium";
    case SensitivityLevel::high: return "High";
    }
    return "Medium";
}

// Scale of the level change per degree of rotation relative to medium.
constexpr double multiplier(SensitivityLevel level)
{
    switch (level) {
    case SensitivityLevel::low: return 0.65;
    case SensitivityLevel::medium: return 1.0;
    case SensitivityLevel::high: return 1.45;
    }
    return 1.0;
}

// The case whose stored name is exactly `name` (letter case and spaces included); nothing otherwise, and
// the caller falls back to its own default.
std::optional<SensitivityLevel> sensitivityLevelFromStoredName(std::string_view name);

} // namespace tavirel
