#include "Views/Kit/GlassSurfaceLook.h"

#include "Platform/Appearance/AccessibilityOptions.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriGround.h"

#include <QChildEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace tavirel {

namespace {

// What every surface shares: the form, and in the fallback the fill that the flag picks.
GlassSurfaceLook baseLook(bool enabled, bool native, GlassShape shape, double cornerRadius)
{
    GlassSurfaceLook look;
    look.native = native;
    look.shape = shape;
    look.cornerRadius = cornerRadius;
    if (native)
        look.fill = GlassFill::nativeGlass;
    else
        look.fill = enabled ? GlassFill::ultraThinMaterial : GlassFill::controlBackground;
    return look;
}

} // namespace

GlassSurfaceLook zeriGlassCardLook(bool enabled, bool native, double cornerRadius, const std::optional<ZeriColor>& tint)
{
    GlassSurfaceLook look = baseLook(enabled, native, GlassShape::roundedRect, cornerRadius);
    if (native)
        look.tint = tint.value_or(ZeriColor::clear());
    else
        look.outline = enabled ? ZeriColor::white().opacity(0.14) : ZeriColor::separator().opacity(0.55);
    return look;
}

GlassSurfaceLook zeriGlassCircleLook(bool enabled, bool native, const std::optional<ZeriColor>& tint)
{
    GlassSurfaceLook look = baseLook(enabled, native, GlassShape::circle, 0);
    if (native)
        look.tint = tint.value_or(ZeriColor::clear());
    else
        look.outline = ZeriColor::separator().opacity(0.5);
    return look;
}

GlassSurfaceLook zeriInteractiveGlassLook(bool enabled, bool native, double cornerRadius)
{
    GlassSurfaceLook look = baseLook(enabled, native, GlassShape::roundedRect, cornerRadius);
    if (native)
        look.interactive = true;
    else
        look.outline = ZeriColor::separator().opacity(0.5);
    return look;
}

QPainterPath zeriContinuousRoundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double half = std::min(rect.width(), rect.height()) / 2;
    if (radius <= 0 || half <= 0) {
        path.addRect(rect);
        return path;
    }
    if (radius >= half) {
        path.addRoundedRect(rect, half, half);
        return path;
    }
    // Each corner is one cubic that starts 1.28 r from the corner, leaves the straight edge without
    // a kink and passes where a circular arc of radius r would pass at 45 degrees; the curvature
    // grows gradually instead of jumping as with a circular arc.
    const double a = std::min(1.28 * radius, half);
    const double c = a * (0.354 / 1.28);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    path.moveTo(l + a, t);
    path.lineTo(r - a, t);
    path.cubicTo(r - c, t, r, t + c, r, t + a);
    path.lineTo(r, b - a);
    path.cubicTo(r, b - c, r - c, b, r - a, b);
    path.lineTo(l + a, b);
    path.cubicTo(l + c, b, l, b - c, l, b - a);
    path.lineTo(l, t + a);
    path.cubicTo(l, t + c, l + c, t, l + a, t);
    path.closeSubpath();
    return path;
}

QPainterPath zeriCapsule(const QRectF& rect)
{
    const double half = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, half, half);
    return path;
}

QPainterPath glassShapePath(const QRectF& rect, const GlassSurfaceLook& look)
{
    if (look.shape == GlassShape::circle) {
        const double side = std::min(rect.width(), rect.height());
        QPainterPath path;
        path.addEllipse(QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side));
        return path;
    }
    return zeriContinuousRoundedRect(rect, look.cornerRadius);
}

void paintNativeGlass(QPainter& p, const QPainterPath& path, const QColor& tint, bool dark, double emphasis)
{
    const QRectF bounds = path.boundingRect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // Body: mostly see-through, lifted a little so it reads as a pane.
    // On a dark pane the lift and the highlight stay faint: they brighten whatever shows through, and
    // the pane carries light text.
    QColor body(255, 255, 255);
    body.setAlphaF(static_cast<float>(dark ? ZeriGround::glassBody.dark : ZeriGround::glassBody.light));
    body.setAlphaF(std::min(1.0, body.alphaF() + ZeriGround::glassEmphasisLift * std::clamp(emphasis, 0.0, 1.0)));
    p.setBrush(body);
    p.drawPath(path);
    if (tint.alpha() > 0) {
        QColor wash = tint;
        wash.setAlphaF(static_cast<float>(tint.alphaF() * (dark ? ZeriGround::glassTintWash.dark : ZeriGround::glassTintWash.light)));
        p.setBrush(wash);
        p.drawPath(path);
    }

    // Highlight: light falling on the upper part of the glass.
    QLinearGradient sheen(bounds.topLeft(), bounds.bottomLeft());
    QColor sheenTop(255, 255, 255);
    sheenTop.setAlphaF(static_cast<float>(dark ? ZeriGround::glassSheen.dark : ZeriGround::glassSheen.light));
    sheen.setColorAt(0.0, sheenTop);
    sheen.setColorAt(0.45, QColor(255, 255, 255, 0));
    QColor sheenFoot(255, 255, 255);
    sheenFoot.setAlphaF(static_cast<float>(dark ? ZeriGround::glassSheenFoot.dark : ZeriGround::glassSheenFoot.light));
    sheen.setColorAt(1.0, sheenFoot);
    p.setBrush(sheen);
    p.drawPath(path);

    // Rim: brightest at the top left, where the light comes from.
    QLinearGradient rim(bounds.topLeft(), bounds.bottomRight());
    const auto rimAt = [dark](const ZeriGroundCover& cover) {
        QColor light(255, 255, 255);
        light.setAlphaF(static_cast<float>(dark ? cover.dark : cover.light));
        return light;
    };
    rim.setColorAt(0.0, rimAt(ZeriGround::glassRim.start));
    rim.setColorAt(0.5, rimAt(ZeriGround::glassRim.middle));
    rim.setColorAt(1.0, rimAt(ZeriGround::glassRim.end));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 1.0));
    p.drawPath(path);
    if (!dark) {
        // On light backgrounds a faint dark edge keeps the pane from dissolving.
        p.setPen(QPen(QColor::fromRgbF(0, 0, 0, static_cast<float>(ZeriGround::glassLightEdge)), 1.0));
        QPainterPath outer = path;
        p.drawPath(outer);
    }
    p.restore();
}

void paintGlassFill(QPainter& p, const QRectF& rect, const GlassSurfaceLook& look, const QPalette& palette, double emphasis)
{
    const bool dark = ZeriColor::isDark(palette);
    // Half a pixel in, so the rim and the outline fall on whole pixels inside the widget.
    const QPainterPath path = glassShapePath(rect.adjusted(0.5, 0.5, -0.5, -0.5), look);
    switch (look.fill) {
    case GlassFill::nativeGlass: {
        const QColor tint = look.tint.resolve(palette);
        paintNativeGlass(p, path, tint, dark, look.interactive ? emphasis : 0.0);
        if (dark && tint.alpha() > 0) {
            // On a dark pane a wash strong enough to show its hue would lift the ground towards the
            // card's light texts, and a faint one reads as a brownish grey: the tint's own colour
            // rims the card instead, so a notice or a danger zone reads as orange or red.
            QColor edge = tint;
            edge.setAlphaF(static_cast<float>(ZeriGround::glassTintRim));
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(edge, 1.5));
            p.drawPath(glassShapePath(rect.adjusted(1, 1, -1, -1), look));
            p.restore();
        }
        return;
    }
    case GlassFill::ultraThinMaterial: {
        const QColor material = ZeriGround::thinMaterial.colour(palette);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, material);
        p.restore();
        return;
    }
    case GlassFill::controlBackground:
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, ZeriColor::controlBackground().resolve(palette));
        p.restore();
        return;
    }
}

void paintGlassBacking(QPainter& p, const QRectF& rect, const GlassSurfaceLook& look, const QPalette& palette)
{
    const QColor backing = ZeriGround::glassBacking.colour(palette);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(glassShapePath(rect.adjusted(0.5, 0.5, -0.5, -0.5), look), backing);
    p.restore();
}

void paintGlassOutline(QPainter& p, const QRectF& rect, const GlassSurfaceLook& look, const QPalette& palette)
{
    if (look.native || !look.outline)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(look.outline->resolve(palette), 1.0));
    p.drawPath(glassShapePath(rect.adjusted(0.5, 0.5, -0.5, -0.5), look));
    p.restore();
}

} // namespace tavirel
