#pragma once

#include "Views/Onboarding/OnboardingPaintCache.h"

#include <QGraphicsItem>

namespace tavirel {

// The dark backdrop behind every step of the tour: black, a faint diagonal gradient, a blurred
// blue-to-orange streak across the middle and a faint blue glow from the top edge. Fixed: it reads
// no setting. Drawn once per size and pixel density, then only copied (without alpha: it is opaque).
class OnboardingBackground final : public QGraphicsItem {
public:
    explicit OnboardingBackground(const QSizeF& size, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // All four layers into `rect`.
    static void paintLayers(QPainter& painter, const QRectF& rect);

private:
    QSizeF size_;
    OnboardingPaintCache cache_ { true };
};

} // namespace tavirel
