/*
 * Defines the two three-finger activation choices and their stored names, titles and gesture
 * descriptions. Each accessor reads the table row at the case's integer value, so the row order
 * must follow the enumeration's declaration order.
 */
#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// Which three-finger gesture fires the three-finger action.
enum class ThreeFingerActivation { click, tap };

template <>
constexpr auto allCases<ThreeFingerActivation>()
{
    // Menu order; the stored-name lookup walks only this list, so a case left out could never be
    // read back from settings.
    return std::array { ThreeFingerActivation::click, ThreeFingerActivation::tap };
}

namespace detail {
struct ThreeFingerActivationRow {
    std::string_view storedName;
    std::string_view title;
    std::string_view gestureDescription;
};
// Row 0 is click and row 1 is tap, matching the casts in the accessors below.
inline constexpr std::array<ThreeFingerActivationRow, 2> threeFingerActivationRows { {
    { "click", "Click", "Three-finger click" },
    { "tap", "Tap", "Three-finger tap" },
} };
} // namespace detail

constexpr std::string_view storedName(ThreeFingerActivation activation)
{
    return detail::threeFingerActivationRows[static_cast<size_t>(activation)].storedName;
}
constexpr std::string_view title(ThreeFingerActivation activation)
{
    return detail::threeFingerActivationRows[static_cast<size_t>(activation)].title;
}
constexpr std::string_view gestureDescription(ThreeFingerActivation activation)
{
    return detail::threeFingerActivationRows[static_cast<size_t>(activation)].gestureDescription;
}

std::optional<ThreeFingerActivation> threeFingerActivationFromStoredName(std::string_view name);

} // namespace tavirel
