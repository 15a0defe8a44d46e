#pragma once

#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingShadow.h"

namespace tavirel {

// A thin glowing line that links the keycap to the dial in the modifier page's scene.
class ModifierConnectionBeam final : public OnboardingDrawable {
public:
    ModifierConnectionBeam();

    static constexpr QSizeF size { 178, 2 };

    QSizeF boxSize() const override { return size; }
    QRectF paintBounds() const override;
    void paint(QPainter& painter) override;

private:
    OnboardingShadow glow_;
};

} // namespace tavirel
