#pragma once

#include "Views/Onboarding/OnboardingPaintCache.h"

#include <QGraphicsItem>

#include <vector>

namespace tavirel {

// A layer of the tour's canvas whose drawing depends only on its size: drawn once per size and
// pixel ratio, then copied. It takes no pointer input, so clicks reach the items beneath.
class OnboardingCachedItem : public QGraphicsItem {
public:
    // An opaque layer (nothing of it lets the layers beneath show) is kept without alpha.
    explicit OnboardingCachedItem(const QSizeF& size, bool opaque, QGraphicsItem* parent = nullptr);

    void setSize(const QSizeF& size);
    QSizeF size() const { return size_; }
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // The drawing at `rect`.
    virtual void paintContent(QPainter& painter, const QRectF& rect) const = 0;
    // Where the drawing shows anything; the rest is not copied.
    virtual std::vector<QRectF> drawnAreas() const { return { boundingRect() }; }

private:
    QSizeF size_;
    OnboardingPaintCache cache_;
};

} // namespace tavirel
