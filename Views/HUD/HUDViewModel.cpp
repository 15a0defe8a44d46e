#include "Views/HUD/HUDViewModel.h"

#include "Platform/Locale/TextFromUtf8.h"

#include <cmath>

namespace tavirel {

bool HUDViewModel::usesNativeClearStyling(HUDAppearanceMode appearance, bool usesNativeClearLiquidGlass)
{
    return appearance == HUDAppearanceMode::clearLiquidGlass && usesNativeClearLiquidGlass;
}

HUDBackgroundLook HUDViewModel::background(HUDAppearanceMode appearance, bool usesNativeClearLiquidGlass,
                                           bool nativeGlassAvailable)
{
    // The clear look with white content keeps a white desktop at least 3:1 below white: black at 0.6
    // leaves a white window at about 40 % grey, still the most see-through of the looks.
    const ZeriColor shade = usesNativeClearStyling(appearance, usesNativeClearLiquidGlass)
        ? ZeriColor::black().opacity(clearShadeOpacity)
        : ZeriColor::clear();
    switch (appearance) {
    case HUDAppearanceMode::clearLiquidGlass:
        if (usesNativeClearLiquidGlass && nativeGlassAvailable)
            return { HUDSurface::nativeClearGlass, shade, ZeriColor::white().opacity(0.24), 0.18, 18, { 0, 10 } };
        return { HUDSurface::clearMaterial, shade, ZeriColor::white().opacity(0.20), 0.14, 16, { 0, 8 } };
    case HUDAppearanceMode::frostedGlass:
        return { HUDSurface::frostedMaterial, shade, ZeriColor::white().opacity(0.18), 0.22, 20, { 0, 10 } };
    case HUDAppearanceMode::solid:
        break;
    }
    return { HUDSurface::solid, shade, ZeriColor::primary().opacity(0.10), 0.20, 18, { 0, 8 } };
}

HUDDialColors HUDViewModel::dialColors(bool nativeClearStyling)
{
    // The symbol at 0.9 and a muted level at 0.85 white stay 3:1 above the shaded disc over a white
    // desktop, and the muted arc 3:1 above the part of the track it has not reached; the palette's
    // secondary colour does so on the palette's surfaces.
    if (nativeClearStyling)
        return { ZeriColor::white().opacity(0.16), ZeriColor::white().opacity(0.9), ZeriColor::white(),
                 ZeriColor::white(), ZeriColor::white().opacity(0.85), 0.34 };
    return { ZeriColor::primary().opacity(0.12), ZeriColor::secondary(), ZeriColor::primary(),
             ZeriColor::primary(), ZeriColor::secondary(), 0 };
}

ZeriColor HUDViewModel::levelColor(bool muted, bool nativeClearStyling)
{
    const HUDDialColors colours = dialColors(nativeClearStyling);
    return muted ? colours.mutedLevel : colours.level;
}

double HUDViewModel::pointerAngle(float level)
{
    return 180.0 + static_cast<double>(level) * 360.0;
}

QPointF HUDViewModel::pointerCentreOffset(float level)
{
    // The dot starts straight above the centre and turns clockwise on screen by the pointer angle.
    const double radians = pointerAngle(level) * M_PI / 180.0;
    return { pointerDistance * std::sin(radians), -pointerDistance * std::cos(radians) };
}

QString HUDViewModel::centreSymbol(const OverlaySnapshot& snapshot)
{
    if (snapshot.isMuted)
        return QStringLiteral("speaker.slash.fill");
    return textFromUtf8(systemImageName(snapshot.target));
}

QString HUDViewModel::percentText(const OverlaySnapshot& snapshot)
{
    return QString::number(snapshot.percentage()) + QLatin1Char('%');
}

QString HUDViewModel::accessibilityLabel(const OverlaySnapshot& snapshot)
{
    if (const auto* glyph = snapshot.glyph())
        return QString::fromStdString(glyph->caption);
    if (snapshot.isMuted)
        return QStringLiteral("Volume muted");
    return textFromUtf8(title(snapshot.target)) + QLatin1Char(' ')
        + QString::number(snapshot.percentage()) + QStringLiteral(" percent");
}

} // namespace tavirel
