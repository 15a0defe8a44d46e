/*
 * An empty scene item whose only job is to clip its children to its shape. The shape is a plain
 * rect when the radius is 0 or less, and a continuous rounded rect otherwise.
 */
#include "Views/Onboarding/OnboardingCanvasItem.h"

#include "Views/Kit/GlassSurfaceLook.h"

namespace tavirel {

OnboardingCanvasItem::OnboardingCanvasItem(const QSizeF& size, QGraphicsItem* parent)
    : QGraphicsObject(parent), size_(size)
{
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    setFlag(QGraphicsItem::ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
}

void OnboardingCanvasItem::setClipRadius(double radius)
{
    if (radius == radius_)
        return;
    // The shape sets the children's clip, so the geometry change is announced before `radius_`
    // changes and a repaint follows.
    prepareGeometryChange();
    radius_ = radius;
    update();
}

QPainterPath OnboardingCanvasItem::shape() const
{
    QPainterPath path;
    if (radius_ <= 0)
        path.addRect(boundingRect());
    else
        path = zeriContinuousRoundedRect(boundingRect(), radius_);
    return path;
}

void OnboardingCanvasItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) { }

} // namespace tavirel
