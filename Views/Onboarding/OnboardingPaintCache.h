#pragma once

#include <QImage>
#include <QSizeF>

#include <functional>

class QPainter;

namespace tavirel {

// A drawing that depends only on its size, kept as an image per size and pixel ratio so that
// repaints copy it instead of drawing it again. Main thread only.
class OnboardingPaintCache {
public:
    using Painter = std::function<void(QPainter& painter, const QRectF& rect)>;

    // An opaque drawing is kept without alpha, which copies several times faster.
    explicit OnboardingPaintCache(bool opaque = false) : opaque_(opaque) { }

    // The drawing at `size` points and `ratio` pixels per point, made by `paint` when missing.
    const QImage& image(const QSizeF& size, qreal ratio, const Painter& paint);
    void clear() { image_ = QImage(); }

    // Device pixels per point under the painter's current transform (scale and device ratio).
    static qreal pixelRatio(const QPainter& painter);

private:
    QImage image_;
    QSizeF size_;
    qreal ratio_ = 0;
    bool opaque_;
};

} // namespace tavirel
