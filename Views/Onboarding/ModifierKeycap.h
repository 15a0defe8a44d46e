#pragma once

#include "Core/ModifierKey.h"
#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingShadow.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QString>

#include <optional>

namespace tavirel {

// The chosen modifier key as a dark keycap seen at a slant: its name (Ctrl, Alt, Super, Shift) on a
// gradient face with a blue-to-white rim, above a darker base. Another key replaces the cap: the old one
// shrinks to 90 % and fades while the new one grows from 90 % and appears, on a spring.
class ModifierKeycap final : public OnboardingDrawable {
public:
    explicit ModifierKeycap(ModifierKey key);

    // The same key again changes nothing.
    void setKey(ModifierKey key);
    ModifierKey key() const { return key_; }
    // The key leaving, while the replacement plays.
    std::optional<ModifierKey> leavingKey() const;
    // How far the replacement has gone: 0 just replaced, 1 done.
    double replacementProgress() const { return replacement_.value(); }

    static QString accessibilityLabel(ModifierKey key);

    static constexpr QSizeF frame { 165, 130 };
    static constexpr QSizeF capSize { 142, 102 };
    static constexpr double slantX = 1.06;
    static constexpr double slantY = 0.68;
    static inline const ZeriTransition replacementTransition = ZeriTransition::spring(0.35, 0.76);

    QSizeF boxSize() const override { return frame; }
    QRectF paintBounds() const override;
    void paint(QPainter& painter) override;
    QString accessibilityText() const override { return accessibilityLabel(key_); }

private:
    void paintCap(QPainter& painter, ModifierKey key, double scale, double opacity);

    ModifierKey key_;
    ModifierKey previous_;
    ZeriAnimatedValue replacement_;
    OnboardingShadow shadow_;
    OnboardingShadow glow_;
};

} // namespace tavirel
