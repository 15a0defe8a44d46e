#pragma once

#include "Core/ControlTarget.h"

#include <string>
#include <variant>

namespace tavirel {

// What the overlay shows at one moment: a level dial for volume or brightness, or a symbol with a
// caption after an action.
struct OverlaySnapshot {
    // A level overlay: the dial for the target's level.
    struct Dial {
        bool operator==(const Dial&) const = default;
    };
    // An action overlay: a symbol name and a caption.
    struct Glyph {
        std::string systemImage;
        std::string caption;
        bool operator==(const Glyph&) const = default;
    };
    // Dial comes first so that a style made without a case is the dial.
    using Style = std::variant<Dial, Glyph>;

    ControlTarget target = ControlTarget::volume;
    float level = 0;
    bool isMuted = false;
    // The signed rotation behind this snapshot, the dial's angle; 0 when no rotation caused it.
    double rotationDegrees = 0;
    Style style = Dial {};

    OverlaySnapshot() = default;
    OverlaySnapshot(ControlTarget target, float level, bool isMuted, double rotationDegrees, Style style = Dial {})
        : target(target), level(level), isMuted(isMuted), rotationDegrees(rotationDegrees), style(std::move(style)) { }

    // The overlay for an action: only the style carries it; the rest is volume at 0, unmuted.
    static OverlaySnapshot action(std::string systemImage, std::string caption);

    // The level in whole percent, halves away from zero (0.125 gives 13). A level that is not a
    // number gives 0; an infinite one the nearest representable whole number.
    int percentage() const;
    // The same rule for any level: the product is taken in single precision.
    static int percentage(float level);

    bool isDial() const { return std::holds_alternative<Dial>(style); }
    // The glyph of an action overlay, or null for a dial.
    const Glyph* glyph() const { return std::get_if<Glyph>(&style); }

    // Floats compare exactly.
    bool operator==(const OverlaySnapshot&) const = default;
};

} // namespace tavirel
