#pragma once

#include <optional>
#include <string>

namespace tavirel {

// How the popover footer draws the update button.
struct UpdateFooterPresentation {
    std::string title;
    std::string systemImage;
    // A fraction 0…1 to draw, when there is one.
    std::optional<double> progress;
    bool isEnabled = false;
    // The button's tooltip.
    std::optional<std::string> help;

    bool operator==(const UpdateFooterPresentation&) const = default;
};

} // namespace tavirel
