#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

namespace tavirel {

// A soft shadow cast by a shape, the way the tour's views cast them: the shape's coverage blurred by
// `radius`, in `colour`, moved by `offset`. The blurred image is made once per shape and pixel ratio
// (within a tolerance, see servesRatio) and kept, so a repaint only draws an image. A shadow that needs its shape's coverage and not
// the exact content is close enough: every caster here is an opaque shape. Main thread only.
class OnboardingShadow {
public:
    OnboardingShadow(QColor colour, double radius, QPointF offset = { }) : colour_(colour), radius_(radius), offset_(offset) { }

    void setColour(QColor colour);
    void setRadius(double radius);
    QColor colour() const { return colour_; }
    double radius() const { return radius_; }
    QPointF offset() const { return offset_; }

    // Draws the shadow of `shape` (in the painter's current coordinates, under any transform it has).
    // `coverage` is how opaque the caster is across the shape: solid unless given (a gradient's
    // alpha for a caster that fades out).
    void paint(QPainter& painter, const QPainterPath& shape, const QBrush& coverage = QBrush(Qt::black));

    // How far past the shape a shadow of this radius reaches (blur spread, without the offset).
    static double reach(double radius) { return radius * 1.5 + 2; }

    // Whether a blur made at `madeAt` pixels per point may be drawn where `wanted` are asked for. The
    // ratio follows the painter's scale, which a caster that breathes or a canvas that grows changes
    // a little on every frame; a blur stretched by a few percent looks the same, so only a change
    // beyond the tolerance makes a new one.
    static constexpr double ratioTolerance = 0.125;
    static bool servesRatio(qreal madeAt, qreal wanted);

    // `image` blurred in place by a Gaussian of standard deviation `sigma` pixels (three box passes
    // each way); an alpha-only image stays one, anything else becomes premultiplied ARGB.
    static void blur(QImage& image, double sigma);

private:
    QColor colour_;
    double radius_;
    QPointF offset_;
    QImage cached_;
    QRectF cachedShapeBounds_;
    QPainterPath cachedShape_;
    QBrush cachedCoverage_;
    qreal cachedRatio_ = 0;
};

} // namespace tavirel
