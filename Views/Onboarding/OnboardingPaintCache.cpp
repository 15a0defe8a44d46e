/*
 * Keeps one rendered image and redraws it through the caller's painting function only when the
 * requested logical size or pixel ratio changes; otherwise the stored image is returned as is.
 */
#include "Views/Onboarding/OnboardingPaintCache.h"

#include <QPainter>

#include <cmath>

namespace tavirel {

qreal OnboardingPaintCache::pixelRatio(const QPainter& painter)
{
    const QTransform& world = painter.worldTransform();
    // The scale is the longer of the two transformed axis lengths, so a rotation alone does not
    // change it. Example: a world scale of 2 on a device ratio of 1.5 gives 3. The 0.25 floor
    // stops a near-zero scale from collapsing the image.
    const double scale = std::max(std::hypot(world.m11(), world.m12()), std::hypot(world.m21(), world.m22()));
    return std::max<qreal>(0.25, painter.device()->devicePixelRatioF() * scale);
}

const QImage& OnboardingPaintCache::image(const QSizeF& size, qreal ratio, const Painter& paint)
{
    // The painting function is used only on a rebuild. A call with the same size and ratio but a
    // different function returns the old image.
    if (image_.isNull() || size_ != size || ratio_ != ratio) {
        // Example: 100.2×50 at ratio 2 gives 201×100 pixels. Each side is at least one pixel.
        const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width() * ratio))),
                           std::max(1, static_cast<int>(std::ceil(size.height() * ratio))));
        image_ = QImage(pixels, opaque_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the callback draws in logical units, and drawImage later maps the
        // image back to its logical size.
        image_.setDevicePixelRatio(ratio);
        image_.fill(opaque_ ? Qt::black : Qt::transparent);
        QPainter painter(&image_);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QRectF(QPointF(0, 0), size));
        size_ = size;
        ratio_ = ratio;
    }
    return image_;
}

} // namespace tavirel
