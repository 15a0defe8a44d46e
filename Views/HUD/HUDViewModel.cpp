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
    switch (appearance) {
    case HUDAppearanceMode::clearLiquidGlass:
        if (usesNativeClearLiquidGlass && nativeGlassAvailable)
            return { HUDSurface::nativeClearGlass, ZeriColor::white().opacity(0.24), 0.18, 18, { 0, 10 } };
        return { HUDSurface::clearMaterial, ZeriColor::white().opacity(0.20), 0.14, 16, { 0, 8 } };
    case HUDAppearanceMode::frostedGlass:
        return { HUDSurface::frostedMaterial, ZeriColor::white().opacity(0.18), 0.22, 20, { 0, 10 } };
    case HUDAppearanceMode::solid:
        break;
    }
    return { HUDSurface::solid, ZeriColor::primary().opacity(0.10), 0.20, 18, { 0, 8 } };
}

HUDDialColors HUDViewModel::dialColors(bool nativeClearStyling)
{
    if (nativeClearStyling)
        return { ZeriColor::white().opacity(0.16), ZeriColor::white().opacity(0.82), ZeriColor::white(), 0.34 };
    return { ZeriColor::primary().opacity(0.12), ZeriColor::secondary(), ZeriColor::primary(), 0 };
}

ZeriColor HUDViewModel::levelColor(bool muted)
{
    return muted ? ZeriColor::secondary() : ZeriColor::primary();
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
