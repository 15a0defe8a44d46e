#pragma once

#include "Views/Kit/ZeriColor.h"

#include <QColor>
#include <QPalette>

namespace tavirel {

// How densely a surface lays the palette's window colour between its texts and whatever lies behind
// the window (a desktop of any tone, a busy picture), for a light and for a dark palette.
struct ZeriGroundCover {
    double light;
    double dark;

    double forPalette(const QPalette& palette) const { return ZeriColor::isDark(palette) ? dark : light; }
    // The palette's window colour at this cover.
    QColor colour(const QPalette& palette) const
    {
        QColor window = palette.color(QPalette::Window);
        window.setAlphaF(static_cast<float>(forPalette(palette)));
        return window;
    }
};

// The grounds that keep every text readable, one row per look. The text colours' own rule is
// ZeriColor's (primary, secondary, tertiary and the text variants of the hues); each text reaches
// 4.5:1 and each mark that carries meaning 3:1 on the grounds below, over a white, black, grey or striped
// desktop. A change here changes every surface of that look: the on-screen sweep of all texts checks it.
namespace ZeriGround {

// Under the popup's large glass pane: nearly opaque, since our glass blurs nothing.
inline constexpr ZeriGroundCover glassBacking { 0.86, 0.96 };
// The lift of our glass itself (white over what shows through) and the highlight across its top:
// strong on a light pane, faint on a dark one, where they would lift the ground towards the light text.
inline constexpr ZeriGroundCover glassBody { 90 / 255.0, 4 / 255.0 };
inline constexpr ZeriGroundCover glassSheen { 110 / 255.0, 8 / 255.0 };
// How much of a tinted glass's tint washes over it (a card's accent): on a dark pane half as much,
// since the wash lifts the ground towards the card's light accent-coloured title.
inline constexpr ZeriGroundCover glassTintWash { 0.32, 0.16 };
// The thin material of a fallback card while the glass flag is on.
inline constexpr ZeriGroundCover thinMaterial { 0.55, 0.45 };
// The HUD's frosted disc.
inline constexpr ZeriGroundCover hudFrosted { 0.84, 0.78 };
// The HUD's clear disc under the palette's content.
inline constexpr ZeriGroundCover hudClearMaterial { 0.7, 0.7 };
// Black under the clear HUD's white content: a white desktop stays at least 3:1 below white.
inline constexpr double hudClearShade = 0.6;
// The celebration's disc in the glass look.
inline constexpr ZeriGroundCover celebrationDisc { 0.8, 0.88 };

} // namespace ZeriGround

} // namespace tavirel
