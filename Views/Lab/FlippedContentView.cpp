/*
 * A child view placed at a given frame that, once it has a layer look, paints a rounded filled
 * rectangle with an optional inner border. Until a look is set it paints nothing.
 */
#include "Views/Lab/FlippedContentView.h"

#include <QPainter>
#include <QPainterPath>

namespace tavirel {

FlippedContentView::FlippedContentView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
}

void FlippedContentView::setLayerLook(const LayerLook& look)
{
    layerLook_ = look;
    update();
}

void FlippedContentView::paintEvent(QPaintEvent*)
{
    // The look is optional, and while it is unset the view stays fully transparent.
    if (!layerLook_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, layerLook_->cornerRadius, layerLook_->cornerRadius);
    painter.fillPath(shape, layerLook_->background);
    if (layerLook_->borderWidth > 0) {
        // A layer's border lies inside its bounds.
        const double inset = layerLook_->borderWidth / 2;
        const double radius = std::max(0.0, layerLook_->cornerRadius - inset);
        QPainterPath edge;
        edge.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius, radius);
        painter.strokePath(edge, QPen(layerLook_->border, layerLook_->borderWidth));
    }
}

} // namespace tavirel
