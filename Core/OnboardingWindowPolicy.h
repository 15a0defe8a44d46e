#pragma once

#include <string_view>

namespace tavirel {

// Which other windows the tour's window closes as it goes.
class OnboardingWindowPolicy {
public:
    OnboardingWindowPolicy() = delete;

    // The empty settings window's title, closed again whenever the tour closes.
    static constexpr std::string_view placeholderSettingsWindowTitle = "Tavirel Settings";

    static constexpr bool isPlaceholderSettingsWindow(std::string_view title)
    {
        return title == placeholderSettingsWindowTitle;
    }
};

} // namespace tavirel
