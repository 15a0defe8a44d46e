#pragma once

#include "Core/StoredEnum.h"
#include "Core/ZeriAction.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavirel {

// What a three-finger click or tap fires. All but `playPause` stand for the rotation action of the
// same name and take their title and symbol from it.
enum class ThreeFingerAction { playPause, none, previousTab, nextTab, lockComputer, customShortcut };

template <>
constexpr auto allCases<ThreeFingerAction>()
{
    return std::array { ThreeFingerAction::playPause, ThreeFingerAction::none, ThreeFingerAction::previousTab,
        ThreeFingerAction::nextTab, ThreeFingerAction::lockComputer, ThreeFingerAction::customShortcut };
}

namespace detail {
struct ThreeFingerActionRow {
    std::string_view storedName;
    std::optional<ZeriAction> zeriAction;
};
inline constexpr std::array<ThreeFingerActionRow, 6> threeFingerActionRows { {
    { "playPause", std::nullopt },
    { "none", ZeriAction::none },
    { "previousTab", ZeriAction::previousTab },
    { "nextTab", ZeriAction::nextTab },
    { "lockComputer", ZeriAction::lockComputer },
    { "customShortcut", ZeriAction::customShortcut },
} };
} // namespace detail

constexpr std::string_view storedName(ThreeFingerAction action)
{
    return detail::threeFingerActionRows[static_cast<size_t>(action)].storedName;
}
// The rotation action of the same name; nothing for `playPause`, which goes to the media key.
constexpr std::optional<ZeriAction> zeriAction(ThreeFingerAction action)
{
    return detail::threeFingerActionRows[static_cast<size_t>(action)].zeriAction;
}
constexpr std::string_view title(ThreeFingerAction action)
{
    const auto borrowed = zeriAction(action);
    return borrowed ? title(*borrowed) : std::string_view("Play / Pause");
}
constexpr std::string_view systemImageName(ThreeFingerAction action)
{
    const auto borrowed = zeriAction(action);
    return borrowed ? systemImageName(*borrowed) : std::string_view("playpause.fill");
}
constexpr bool isMedia(ThreeFingerAction action)
{
    return action == ThreeFingerAction::playPause;
}
// Whether the user's custom shortcut text applies (the mapping card then shows its field).
constexpr bool customShortcut(ThreeFingerAction action)
{
    return action == ThreeFingerAction::customShortcut;
}

std::optional<ThreeFingerAction> threeFingerActionFromStoredName(std::string_view name);

} // namespace tavirel
