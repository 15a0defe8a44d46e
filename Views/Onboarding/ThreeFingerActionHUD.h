#pragma once

#include "Core/ThreeFingerGestureAction.h"
#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingShadow.h"

namespace tavirel {

// A dark oval with the symbol of the chosen three-finger action, floating over the three-finger
// page's picture. Another action replaces the symbol at once.
class ThreeFingerActionHUD final : public OnboardingDrawable {
public:
    explicit ThreeFingerActionHUD(ThreeFingerAction action);

    void setAction(ThreeFingerAction action);
    ThreeFingerAction action() const { return action_; }

    static constexpr QSizeF size { 178, 102 };

    QSizeF boxSize() const override { return size; }
    QRectF paintBounds() const override;
    void paint(QPainter& painter) override;
    // The action's title.
    QString accessibilityText() const override;

private:
    ThreeFingerAction action_;
    OnboardingShadow shadow_;
};

} // namespace tavirel
