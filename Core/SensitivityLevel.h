#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// How strongly rotation moves a level. The stored name is what the settings file keeps and must never
// change; the title is what the user sees.
enum class SensitivityLevel { low, medium, high };

template <>
constexpr auto allCases<SensitivityLevel>()
{
    return std::array { SensitivityLevel::low, SensitivityLevel::medium, SensitivityLevel::high };
}

namespace detail {
struct SensitivityLevelRow {
    std::string_view storedName;
    std::string_view title;
    // Scale of the level change per degree of rotation relative to medium.
    double multiplier;
};
inline constexpr std::array<SensitivityLevelRow, 3> sensitivityLevelRows { {
    { "low", "Low", 0.65 },
    { "medium", "Medium", 1.0 },
    { "high", "High", 1.45 },
} };
} // namespace detail

constexpr std::string_view storedName(SensitivityLevel level)
{
    return detail::sensitivityLevelRows[static_cast<size_t>(level)].storedName;
}
constexpr std::string_view title(SensitivityLevel level)
{
    return detail::sensitivityLevelRows[static_cast<size_t>(level)].title;
}
constexpr double multiplier(SensitivityLevel level)
{
    return detail::sensitivityLevelRows[static_cast<size_t>(level)].multiplier;
}

// The case whose stored name is exactly `name`; nothing otherwise, and the caller uses its default.
std::optional<SensitivityLevel> sensitivityLevelFromStoredName(std::string_view name);

} // namespace tavirel
