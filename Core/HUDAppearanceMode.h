/*
 * Declares the overlay's look modes and gives each one a stored name, a full title, a short title
 * and a system image name. All four come from one row table that is indexed by the enum's integer
 * value, and effective() picks the mode that is actually drawn. The rows must therefore follow the
 * enum's declaration order.
 */
#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// The stored look of the on-screen overlay.
enum class HUDAppearanceMode { clearLiquidGlass, frostedGlass, solid };

template <>
constexpr auto allCases<HUDAppearanceMode>()
{
    return std::array { HUDAppearanceMode::clearLiquidGlass, HUDAppearanceMode::frostedGlass,
        HUDAppearanceMode::solid };
}

namespace detail {
struct HUDAppearanceModeRow {
    std::string_view storedName;
    std::string_view title;
    std::string_view shortTitle;
    std::string_view systemImageName;
};
// Row i describes the case whose value is i: clearLiquidGlass is 0, frostedGlass is 1 and solid is
// 2. Reordering either the enum or this array hands a mode another mode's names and image.
inline constexpr std::array<HUDAppearanceModeRow, 3> hudAppearanceModeRows { {
    { "clearLiquidGlass", "Clear Liquid Glass", "Clear", "circle.dashed" },
    { "frostedGlass", "Frosted Glass", "Frosted", "circle.lefthalf.filled" },
    { "solid", "Solid", "Solid", "circle.fill" },
} };
} // namespace detail

constexpr std::string_view storedName(HUDAppearanceMode mode)
{
    // The mode must be one of the three declared cases, because its integer value is used directly
    // as the row index.
    return detail::hudAppearanceModeRows[static_cast<size_t>(mode)].storedName;
}
constexpr std::string_view title(HUDAppearanceMode mode)
{
    return detail::hudAppearanceModeRows[static_cast<size_t>(mode)].title;
}
constexpr std::string_view shortTitle(HUDAppearanceMode mode)
{
    return detail::hudAppearanceModeRows[static_cast<size_t>(mode)].shortTitle;
}
constexpr std::string_view systemImageName(HUDAppearanceMode mode)
{
    return detail::hudAppearanceModeRows[static_cast<size_t>(mode)].systemImageName;
}

// The look actually drawn: solid whenever the desktop asks for reduced transparency or increased
// contrast, else the user's choice.
constexpr HUDAppearanceMode effective(HUDAppearanceMode preferred, bool reduceTransparency, bool increaseContrast)
{
    return reduceTransparency || increaseContrast ? HUDAppearanceMode::solid : preferred;
}

std::optional<HUDAppearanceMode> hudAppearanceModeFromStoredName(std::string_view name);

} // namespace tavirel
