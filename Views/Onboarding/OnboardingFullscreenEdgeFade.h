#pragma once

#include "Views/Onboarding/OnboardingCachedItem.h"

namespace tavirel {

// Darkens the canvas edges while the tour fills the screen, so the canvas melts into the black
// around it. Takes no pointer input: clicks reach what lies beneath.
class OnboardingFullscreenEdgeFade final : public OnboardingCachedItem {
public:
    explicit OnboardingFullscreenEdgeFade(const QSizeF& size, QGraphicsItem* parent = nullptr) : OnboardingCachedItem(size, false, parent) { }

    static void paintLayers(QPainter& painter, const QRectF& rect);

protected:
    void paintContent(QPainter& painter, const QRectF& rect) const override { paintLayers(painter, rect); }
    // Only the four bands along the edges: the clear middle costs nothing to skip.
    std::vector<QRectF> drawnAreas() const override;
};

} // namespace tavirel
