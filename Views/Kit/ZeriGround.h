#pragma once

#include <QColor>
#include <QPalette>

#include <vector>

namespace tavirel {

namespace ZeriGround {

// Whether the palette is a dark one (its window colour below mid-lightness): it takes the dark
// grounds below, and the colours' dark forms (ZeriColor::isDark asks here).
inline bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace ZeriGround

// How densely a surface lays the palette's window colour between its texts and whatever lies behind
// the window (a desktop of any tone, a busy picture), for a light and for a dark palette.
struct ZeriGroundCover {
    double light;
    double dark;

    double forPalette(const QPalette& palette) const { return ZeriGround::isDark(palette) ? dark : light; }
    // The palette's window colour at this cover.
    QColor colour(const QPalette& palette) const
    {
        QColor window = palette.color(QPalette::Window);
        window.setAlphaF(static_cast<float>(forPalette(palette)));
        return window;
    }
};

// The grounds that keep every text readable and every mark visible, one row per look. The colours' own
// rule is ZeriColor's, which builds on these grounds (the text forms of the labels and hues, the mark
// and fill forms, the one accent, which it derives against markGrounds below); each text reaches 4.5:1
// and each mark that carries meaning 3:1 on the grounds below, over a white, black, grey or striped
// desktop. A change here changes every surface of that look: the on-screen sweep of all texts and marks
// checks it.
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
// Under the glass's highlight, at the foot of its fall (it fades from the top to nothing at 0.45 of the
// height, then rises again to this at the bottom edge).
inline constexpr ZeriGroundCover glassSheenFoot { 20 / 255.0, 4 / 255.0 };
// How much more the glass lifts while hovered (half) or pressed (whole).
inline constexpr double glassEmphasisLift = 0.08;
// The glass's rim: white at the top left, the middle and the bottom right, and on a light pane a
// faint dark edge outside it, so that the pane does not dissolve into a light desktop.
struct ZeriGlassRim {
    ZeriGroundCover start;
    ZeriGroundCover middle;
    ZeriGroundCover end;
};
inline constexpr ZeriGlassRim glassRim { { 230 / 255.0, 140 / 255.0 }, { 90 / 255.0, 30 / 255.0 }, { 160 / 255.0, 80 / 255.0 } };
inline constexpr double glassLightEdge = 22 / 255.0;
// A tinted card's tint, of its accent colour, before the wash above.
inline constexpr double cardTint = 0.25;
// On a dark pane a tinted card is rimmed in its tint, at this strength.
inline constexpr double glassTintRim = 0.9;
// The HUD's frosted disc.
inline constexpr ZeriGroundCover hudFrosted { 0.84, 0.78 };
// The HUD's clear disc under the palette's content.
inline constexpr ZeriGroundCover hudClearMaterial { 0.7, 0.7 };
// Black under the clear HUD's white content: a white desktop stays at least 3:1 below white.
inline constexpr double hudClearShade = 0.6;
// The celebration's disc in the glass look.
inline constexpr ZeriGroundCover celebrationDisc { 0.8, 0.88 };

// The solid look's ground: the palette's control background, opaque.
QColor solid(const QPalette& palette);
// The grounds that an accent-coloured mark meets on a palette (ZeriColor derives its mark and fill
// forms against the darkest and the lightest of them): the popup's glass pane and the cards on it (plain, or tinted with `cardTints`, the notice's
// orange and the danger zone's red as ZeriColor gives them), their highlight, a segmented track, the
// thin material and the solid look's grounds, each over a white and a black desktop (which bound every
// other desktop channel by channel).
std::vector<QColor> markGrounds(const QPalette& palette, const std::vector<QColor>& cardTints);

} // namespace ZeriGround

} // namespace tavirel
