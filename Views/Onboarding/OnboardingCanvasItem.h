#pragma once

#include <QGraphicsObject>
#include <QSizeF>

namespace tavirel {

// The tour's fixed design canvas in the scene: an empty item of 1180 × 820 points that clips its
// children to a rounded rectangle (radius 24 in the window, 0 on the full screen). The view scales it
// about its centre and centres it.
class OnboardingCanvasItem final : public QGraphicsObject {
    Q_OBJECT

public:
    explicit OnboardingCanvasItem(const QSizeF& size, QGraphicsItem* parent = nullptr);

    void setClipRadius(double radius);
    double clipRadius() const { return radius_; }

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QSizeF size_;
    double radius_ = 0;
};

} // namespace tavirel
