#pragma once

#include "Views/Kit/ZeriColor.h"

#include <QPainterPath>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;
class QPalette;

namespace tavirel {

// What fills a glass surface.
enum class GlassFill {
    nativeGlass,       // our translucent glass: see-through fill, light rim, highlight
    ultraThinMaterial, // fallback while the flag is on: a thin translucent material
    controlBackground, // fallback while the flag is off: the opaque control background (solid look)
};

enum class GlassShape { roundedRect, circle };

// Everything that decides how one surface looks; a pure function of the glass flag and the
// native-glass test, so it is tested without drawing.
struct GlassSurfaceLook {
    bool native = false;
    GlassFill fill = GlassFill::ultraThinMaterial;
    GlassShape shape = GlassShape::roundedRect;
    double cornerRadius = 14;
    ZeriColor tint = ZeriColor::clear();  // drawn only in the native form
    bool interactive = false;             // native glass that answers hover and press
    std::optional<ZeriColor> outline;     // fallback only: a 1-point stroke over the content

    bool operator==(const GlassSurfaceLook&) const = default;
};

// Card: rounded rectangle (radius 14 unless given); the native form is tinted (clear when none);
// the fallback outline is white at 0.14 with the flag on, the separator colour at 0.55 with it off.
GlassSurfaceLook zeriGlassCardLook(bool enabled, bool native, double cornerRadius = 14,
                                   const std::optional<ZeriColor>& tint = std::nullopt);
// Circle behind header icons: fallback outline the separator colour at 0.5 whatever the flag.
GlassSurfaceLook zeriGlassCircleLook(bool enabled, bool native, const std::optional<ZeriColor>& tint);
// Interactive panel: untinted interactive glass, radius 12 unless given; fallback outline the
// separator colour at 0.5.
GlassSurfaceLook zeriInteractiveGlassLook(bool enabled, bool native, double cornerRadius = 12);

// The glass circles behind header icons are untinted.
namespace ZeriHeaderGlass {
inline constexpr bool usesAccentTint = false;
inline const std::optional<ZeriColor> tint = std::nullopt;
} // namespace ZeriHeaderGlass

// A rounded rectangle with continuous (smoothly blended) corners; a radius of half the shorter side
// or more gives a capsule.
QPainterPath zeriContinuousRoundedRect(const QRectF& rect, double radius);
QPainterPath zeriCapsule(const QRectF& rect);
QPainterPath glassShapePath(const QRectF& rect, const GlassSurfaceLook& look);

// Our glass in `path`: a see-through fill tinted with `tint` (a clear tint leaves it neutral), a
// highlight across the top and a light rim. `emphasis` 0…1 brightens it (hover, press).
void paintNativeGlass(QPainter& painter, const QPainterPath& path, const QColor& tint, bool dark,
                      double emphasis = 0.0);
// The surface behind the content: native glass or the fallback fill.
void paintGlassFill(QPainter& painter, const QRectF& rect, const GlassSurfaceLook& look, const QPalette& palette,
                    double emphasis = 0.0);
// Under a large glass pane holding text (the popover): the palette's window colour, nearly opaque, so
// that the text reads whatever desktop lies behind. Our glass blurs nothing; without this a busy or
// bright desktop shows through at full strength. The glass is then drawn over it.
void paintGlassBacking(QPainter& painter, const QRectF& rect, const GlassSurfaceLook& look, const QPalette& palette);
// The fallback's 1-point outline, drawn over the content; nothing in the native form.
void paintGlassOutline(QPainter& painter, const QRectF& rect, const GlassSurfaceLook& look, const QPalette& palette);

} // namespace tavirel
