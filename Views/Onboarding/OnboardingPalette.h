#pragma once

#include "Views/Kit/ZeriColor.h"

#include <QColor>
#include <QPalette>

namespace tavirel {

// The tour's fixed dark look: the standard named colours in their dark variants on a black window,
// whatever the desktop's theme. Every widget of the tour is given this palette.
class OnboardingPalette {
public:
    OnboardingPalette() = delete;

    static const QPalette& palette();
    static QColor color(const ZeriColor& colour) { return colour.resolve(palette()); }

    // The hierarchical foreground styles on the dark scheme.
    static QColor primary() { return color(ZeriColor::primary()); }
    static QColor secondary() { return color(ZeriColor::secondary()); }
    // The kit's tertiary label: the tour's one tertiary text, "Continue without testing", is the only
    // way on without a touchpad and reads 4.5:1 like every other text.
    static QColor tertiary() { return color(ZeriColor::tertiary()); }
    // The tour's one accent (its palette's selection colour, by the kit's rule): symbols, outlines,
    // glows, the ring and the switch all show it.
    static QColor blue() { return color(ZeriColor::accent()); }

    // Colours the tour's drawings name by their components or by a named colour at an opacity.
    static QColor srgb(double red, double green, double blue, double alpha = 1.0);
    static QColor withAlpha(QColor colour, double alpha);
    static QColor blue(double alpha) { return withAlpha(blue(), alpha); }
    static QColor white(double alpha) { return srgb(1, 1, 1, alpha); }
    static QColor black(double alpha) { return srgb(0, 0, 0, alpha); }
};

} // namespace tavirel
