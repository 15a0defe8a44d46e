#pragma once

#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingShadow.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QPointF>
#include <QString>

namespace tavirel {

// A dial seen at a slant: an oval body with a track ring, a level ring that fills clockwise from the
// bottom, a pointer dot riding on the ring and the target's symbol above the level in percent. A new
// percentage moves the fill, the pointer (in a straight line) and the number within 0.08 s. Only the
// drawing is clamped to 0…100 %; the number is shown as given.
class OnboardingTiltedDialHUD final : public OnboardingDrawable {
public:
    OnboardingTiltedDialHUD(const QString& systemImage, int percentage);

    void setSystemImage(const QString& systemImage);
    void setPercentage(int percentage);
    // Shown small in place of the number while the level cannot be read; empty: the number shows.
    void setUnavailableText(const QString& text);
    const QString& unavailableText() const { return unavailableText_; }
    // "No sound output" for a volume dial without a sound server, else empty.
    static QString unavailableText(bool isVolume, bool soundOutputAvailable);
    const QString& systemImage() const { return systemImage_; }
    int percentage() const { return percentage_; }

    // percentage / 100, clamped to 0…1.
    static double level(int percentage);
    // Where the pointer sits from the centre (y down): (cos θ × 137, sin θ × 142), θ = 90° + level × 360°.
    static QPointF pointerOffset(double level);
    // The number under the symbol: the whole percentage and "%".
    static QString percentageText(int percentage);
    static QString accessibilityLabel(int percentage);

    // What is drawn now (mid-animation values included).
    double shownLevel() const { return trim_.value(); }
    QPointF shownPointerOffset() const { return { pointerX_.value(), pointerY_.value() }; }

    static constexpr QSizeF size { 315, 340 };
    static constexpr double tiltX = 1.06;
    static constexpr double tiltY = 0.52;
    static inline const ZeriTransition levelTransition = ZeriTransition::linear(0.08);

    QSizeF boxSize() const override { return size; }
    QRectF paintBounds() const override;
    void paint(QPainter& painter) override;
    QString accessibilityText() const override
    {
        return unavailableText_.isEmpty() ? accessibilityLabel(percentage_) : unavailableText_;
    }

private:
    QString systemImage_;
    int percentage_;
    QString unavailableText_;
    ZeriAnimatedValue trim_;
    ZeriAnimatedValue pointerX_;
    ZeriAnimatedValue pointerY_;
    OnboardingShadow bodyShadow_;
    OnboardingShadow bodyGlow_;
    OnboardingShadow pointerGlow_;
    OnboardingShadow labelShadow_;
};

} // namespace tavirel
