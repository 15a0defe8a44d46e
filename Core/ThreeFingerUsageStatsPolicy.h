#pragma once

#include "Core/ThreeFingerGestureAction.h"

#include <optional>

namespace tavirel {

// How a performed three-finger action is counted in the usage statistics.
class ThreeFingerUsageStatsPolicy {
public:
    ThreeFingerUsageStatsPolicy() = delete;

    enum class Event { playPause, action };

    // Play/pause counts as play/pause, `none` as nothing, every other action as an action.
    static constexpr std::optional<Event> event(ThreeFingerAction action)
    {
        switch (action) {
        case ThreeFingerAction::playPause:
            return Event::playPause;
        case ThreeFingerAction::none:
            return std::nullopt;
        case ThreeFingerAction::previousTab:
        case ThreeFingerAction::nextTab:
        case ThreeFingerAction::lockComputer:
        case ThreeFingerAction::customShortcut:
            return Event::action;
        }
        return std::nullopt;
    }
};

} // namespace tavirel
