#pragma once

#include <algorithm>

namespace tavirel {

// Plain screen geometry in points with the y axis pointing up (origin at the lower left), the space
// in which panel placement is worked out; the window layer converts to its own y-down space.
struct ScreenPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

struct ScreenSize {
    double width = 0;
    double height = 0;
    bool operator==(const ScreenSize&) const = default;
};

struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // A negative width or height spans the other way from the origin.
    constexpr double minX() const { return std::min(x, x + width); }
    constexpr double maxX() const { return std::max(x, x + width); }
    constexpr double midX() const { return x + width / 2; }
    constexpr double minY() const { return std::min(y, y + height); }
    constexpr double maxY() const { return std::max(y, y + height); }
    constexpr double midY() const { return y + height / 2; }

    bool operator==(const ScreenRect&) const = default;
};

} // namespace tavirel
