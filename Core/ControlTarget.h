#pragma once

#include "Core/StoredEnum.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// What a rotation drives. Stored in the settings by its case name.
enum class ControlTarget { volume, brightness, actions };

template <>
constexpr auto allCases<ControlTarget>()
{
    return std::array { ControlTarget::volume, ControlTarget::brightness, ControlTarget::actions };
}

namespace detail {
struct ControlTargetRow {
    std::string_view storedName;
    std::string_view title;
    std::string_view systemImageName;
    bool isContinuous;
};
inline constexpr std::array<ControlTargetRow, 3> controlTargetRows { {
    { "volume", "Volume", "speaker.wave.2.fill", true },
    { "brightness", "Brightness", "sun.max.fill", true },
    { "actions", "Actions", "keyboard.fill", false },
} };
} // namespace detail

constexpr std::string_view storedName(ControlTarget target)
{
    return detail::controlTargetRows[static_cast<size_t>(target)].storedName;
}
constexpr std::string_view title(ControlTarget target)
{
    return detail::controlTargetRows[static_cast<size_t>(target)].title;
}
constexpr std::string_view systemImageName(ControlTarget target)
{
    return detail::controlTargetRows[static_cast<size_t>(target)].systemImageName;
}
// True for the targets that carry a level from 0 to 1; `actions` turns rotation into key steps.
constexpr bool isContinuous(ControlTarget target)
{
    return detail::controlTargetRows[static_cast<size_t>(target)].isContinuous;
}

std::optional<ControlTarget> controlTargetFromStoredName(std::string_view name);

} // namespace tavirel
