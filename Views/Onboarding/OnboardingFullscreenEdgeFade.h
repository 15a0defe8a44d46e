#pragma once

#include <QGraphicsItem>

#include <vector>

namespace tavirel {

// Darkens the canvas edges while the tour fills the screen, so the canvas melts into the black
// around it. Takes no pointer input: clicks reach what lies beneath.
class OnboardingFullscreenEdgeFade final : public QGraphicsItem {
public:
    explicit OnboardingFullscreenEdgeFade(const QSizeF& size, QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Both gradients over `rect`, the vertical one in front.
    static void paintLayers(QPainter& painter, const QRectF& rect);

private:
    QSizeF size_;
};

} // namespace tavirel
