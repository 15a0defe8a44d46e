#pragma once

#include "Core/HUDAppearanceMode.h"
#include "Core/OverlaySnapshot.h"
#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriGround.h"

#include <QPointF>
#include <QString>

namespace tavirel {

// The disc behind the overlay's content.
enum class HUDSurface {
    nativeClearGlass, // our own see-through glass
    clearMaterial,    // the ultra-thin material: a thin translucent fill
    frostedMaterial,  // the regular material: a denser translucent fill
    solid,            // the opaque window background
};

struct HUDBackgroundLook {
    HUDSurface surface = HUDSurface::clearMaterial;
    // A shade laid inside the disc under a see-through surface whose content is drawn in white: our
    // glass blurs nothing, so a white desktop would show through as brightly as the white content.
    // Clear when the content follows the palette.
    ZeriColor shade = ZeriColor::clear();
    ZeriColor rim;             // a 1-point circle drawn over the surface
    double shadowOpacity = 0; // black drop shadow
    double shadowRadius = 0;
    QPointF shadowOffset;     // y grows downwards

    bool operator==(const HUDBackgroundLook&) const = default;
};

// One scheme for everything on the dial: the level arc and the pointer dot agree with the symbol and
// the percentage.
struct HUDDialColors {
    ZeriColor track;
    ZeriColor icon;
    ZeriColor text;
    ZeriColor level;      // arc and pointer
    ZeriColor mutedLevel; // arc and pointer while muted
    double centreShadowOpacity = 0; // black, radius 2, offset (0, 1); 0 draws none

    bool operator==(const HUDDialColors&) const = default;
};

// Every decision of the overlay view, as plain functions of its three inputs (and, for the surface
// only, whether our native glass can be drawn here at all).
class HUDViewModel {
public:
    HUDViewModel() = delete;

    static constexpr double contentSize = 220;
    static constexpr double ringDiameter = 154;
    static constexpr double ringLineWidth = 14;
    static constexpr double pointerDiameter = 12;
    static constexpr double pointerDistance = 77;
    static constexpr double centreIconSize = 24;
    static constexpr double centreTextSize = 34;
    static constexpr double centreSpacing = 4;
    static constexpr double glyphSymbolSize = 72;
    static constexpr double glyphCaptionSize = 18;
    static constexpr double glyphSpacing = 12;
    static constexpr double clearShadeOpacity = ZeriGround::hudClearShade;

    // The clear look with the native flag: white dial colours and the centre shadow. The flag alone
    // decides, not whether native glass can be drawn.
    static bool usesNativeClearStyling(HUDAppearanceMode appearance, bool usesNativeClearLiquidGlass);

    // The surface, rim and shadow of each look. Native clear glass needs the clear look, the flag and
    // `nativeGlassAvailable`; the clear look falls back to the clear material otherwise.
    static HUDBackgroundLook background(HUDAppearanceMode appearance, bool usesNativeClearLiquidGlass,
                                        bool nativeGlassAvailable);

    // White on the clear look with the flag (its disc is shaded dark whatever the palette), else the
    // palette's own colours, which its opaque or dense surfaces carry.
    static HUDDialColors dialColors(bool nativeClearStyling);
    // Arc and pointer: the muted colour when muted, else the level colour of the same scheme.
    static ZeriColor levelColor(bool muted, bool nativeClearStyling);

    // Degrees clockwise from the top: 180 + level × 360, so level 0 points at the bottom.
    static double pointerAngle(float level);
    // The pointer's centre relative to the view's centre (y down) at `level`.
    static QPointF pointerCentreOffset(float level);

    // The symbol in the dial's centre: "speaker.slash.fill" when muted, else the target's symbol.
    static QString centreSymbol(const OverlaySnapshot& snapshot);
    // The percentage followed by "%", for example "72%".
    static QString percentText(const OverlaySnapshot& snapshot);
    // The spoken description: the caption of a glyph; "Volume muted" for any muted dial; else the
    // target's title, the percentage and " percent" ("Volume 72 percent").
    static QString accessibilityLabel(const OverlaySnapshot& snapshot);
};

} // namespace tavirel
