#include "Views/HUD/HUDViewModel.h"

#include <QPalette>

#include <cmath>

namespace tavirel {

namespace {

bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

QColor HUDColor::resolve(const QPalette& palette) const
{
    QColor colour;
    switch (role) {
    case Role::primary:
        colour = palette.color(QPalette::WindowText);
        break;
    case Role::secondary:
        // Secondary labels: the text colour, faded as the desktop's own secondary labels are.
        colour = palette.color(QPalette::WindowText);
        colour.setAlphaF(isDarkPalette(palette) ? 0.55f : 0.5f);
        break;
    case Role::white:
        colour = Qt::white;
        break;
    case Role::black:
        colour = Qt::black;
        break;
    case Role::windowBackground:
        colour = palette.color(QPalette::Window);
        colour.setAlpha(255);
        break;
    }
    colour.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
    return colour;
}

bool HUDViewModel::usesNativeClearStyling(HUDAppearanceMode appearance, bool usesNativeClearLiquidGlass)
{
    return appearance == HUDAppearanceMode::clearLiquidGlass && usesNativeClearLiquidGlass;
}

HUDBackgroundLook HUDViewModel::background(HUDAppearanceMode appearance, bool usesNativeClearLiquidGlass,
                                           bool nativeGlassAvailable)
{
    using Role = HUDColor::Role;
    switch (appearance) {
    case HUDAppearanceMode::clearLiquidGlass:
        if (usesNativeClearLiquidGlass && nativeGlassAvailable)
            return { HUDSurface::nativeClearGlass, { Role::white, 0.24 }, 0.18, 18, { 0, 10 } };
        return { HUDSurface::clearMaterial, { Role::white, 0.20 }, 0.14, 16, { 0, 8 } };
    case HUDAppearanceMode::frostedGlass:
        return { HUDSurface::frostedMaterial, { Role::white, 0.18 }, 0.22, 20, { 0, 10 } };
    case HUDAppearanceMode::solid:
        return { HUDSurface::solid, { Role::primary, 0.10 }, 0.20, 18, { 0, 8 } };
    }
    return { HUDSurface::solid, { Role::primary, 0.10 }, 0.20, 18, { 0, 8 } };
}

HUDDialColors HUDViewModel::dialColors(bool nativeClearStyling)
{
    using Role = HUDColor::Role;
    if (nativeClearStyling)
        return { { Role::white, 0.16 }, { Role::white, 0.82 }, { Role::white, 1 }, 0.34 };
    return { { Role::primary, 0.12 }, { Role::secondary, 1 }, { Role::primary, 1 }, 0 };
}

HUDColor HUDViewModel::levelColor(bool muted)
{
    return { muted ? HUDColor::Role::secondary : HUDColor::Role::primary, 1 };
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
    const auto name = systemImageName(snapshot.target);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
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
    const auto targetTitle = title(snapshot.target);
    return QString::fromUtf8(targetTitle.data(), static_cast<qsizetype>(targetTitle.size())) + QLatin1Char(' ')
        + QString::number(snapshot.percentage()) + QStringLiteral(" percent");
}

} // namespace tavirel
