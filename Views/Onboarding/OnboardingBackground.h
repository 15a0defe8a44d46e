#pragma once

#include "Views/Onboarding/OnboardingCachedItem.h"

namespace tavirel {

// The dark backdrop behind every step of the tour: black, a faint diagonal gradient, a blurred
// blue-to-orange streak across the middle and a faint blue glow from the top edge. Fixed: it reads
// no setting.
class OnboardingBackground final : public OnboardingCachedItem {
public:
    explicit OnboardingBackground(const QSizeF& size, QGraphicsItem* parent = nullptr) : OnboardingCachedItem(size, true, parent) { }

    // All four layers into `rect`.
    static void paintLayers(QPainter& painter, const QRectF& rect);

protected:
    void paintContent(QPainter& painter, const QRectF& rect) const override { paintLayers(painter, rect); }
};

} // namespace tavirel
