/*
 * Base for canvas layers whose drawing depends only on their size. `paint` takes from `cache_` an
 * image of `paintContent` at the current size and pixel ratio. It then copies only the areas
 * listed by `drawnAreas`, mapping each one from points to the image's device pixels.
 */
#include "Views/Onboarding/OnboardingCachedItem.h"

#include <QPainter>

namespace tavirel {

OnboardingCachedItem::OnboardingCachedItem(const QSizeF& size, bool opaque, QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size), cache_(opaque)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void OnboardingCachedItem::setSize(const QSizeF& size)
{
    if (size == size_)
        return;
    // The scene must hear of the change before `size_` changes so that it drops the old bounds.
    // Setting an equal size returns early.
    prepareGeometryChange();
    size_ = size;
}

void OnboardingCachedItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QImage& image = cache_.image(size_, OnboardingPaintCache::pixelRatio(*painter),
                                       [this](QPainter& p, const QRectF& rect) { paintContent(p, rect); });
    const qreal ratio = image.devicePixelRatio();
    // The source rect is in image pixels. At ratio 2, an area at (10, 0) sized 100 × 20 reads the
    // pixels at (20, 0) sized 200 × 40.
    for (const QRectF& area : drawnAreas())
        painter->drawImage(area, image, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

} // namespace tavirel
