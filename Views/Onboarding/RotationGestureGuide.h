#pragma once

#include "Platform/Time/Scheduler.h"
#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingPictures.h"
#include "Views/Onboarding/OnboardingShadow.h"

#include <QImage>

#include <optional>

namespace tavirel {

// The hint tile beside the zeri page's dial: the two-finger rotation picture (or a blue rotate
// symbol) in a rounded tile that gently swings ±5°, breathes and pulses its glow, 1.15 s each way,
// for as long as it shows. Under reduce motion it stands still at rest.
class RotationGestureGuide final : public OnboardingDrawable {
public:
    // `reduceMotion` is read when the tile is shown; `scheduler` drives the swing.
    RotationGestureGuide(const OnboardingPictures& pictures, Scheduler& scheduler);
    ~RotationGestureGuide() override;

    // The tile came on screen: the swing starts unless reduce motion is on.
    void shown(bool reduceMotion);
    // The tile left: the swing stops.
    void hidden();

    struct Pose {
        double angle;     // degrees, clockwise
        double scale;     // about the centre
        double glowAlpha; // blue glow opacity
        double glowRadius;
        bool operator==(const Pose&) const = default;
    };
    // The pose for a motion progress of 0 (animating false) to 1 (animating true).
    static Pose pose(bool reduceMotion, double progress);
    // Where the repeating swing stands `elapsed` seconds after it began: 0 → 1 → 0 …, each way an
    // ease-in-out of 1.15 s.
    static double swingProgress(double elapsed);

    Pose currentPose() const;
    bool isAnimating() const { return static_cast<bool>(ticks_); }
    bool hasPicture() const { return picture_.has_value(); }

    static constexpr double side = 148;
    static constexpr double cornerRadius = 24;
    static constexpr double halfPeriod = 1.15;
    static constexpr double swingFrameInterval = 1.0 / 24.0;
    static constexpr const char* pictureName = "rotation-guide";
    static constexpr const char* fallbackSymbol = "rotate.3d";
    static constexpr const char* accessibilityLabel = "Rotate two fingers on the touchpad";

    QSizeF boxSize() const override { return { side, side }; }
    QRectF paintBounds() const override;
    void paint(QPainter& painter) override;
    QString accessibilityText() const override { return QString::fromLatin1(accessibilityLabel); }

private:
    // The tile at rest, unturned: its picture cut to the rounded shape, and the outline.
    void paintTile(QPainter& painter, const QRectF& tile);
    // The whole tile at rest with each glow, at `ratio` pixels per point.
    void makePictures(qreal ratio);
    // What those pictures cover, about the tile's centre.
    QRectF pictureArea() const;

    Scheduler& scheduler_;
    std::optional<QImage> picture_;
    bool reduceMotion_ = false;
    bool animating_ = false;
    double start_ = 0;
    ScheduledToken ticks_;
    OnboardingShadow dropShadow_;
    OnboardingShadow restingGlow_;
    OnboardingShadow activeGlow_;
    QImage restingPicture_;
    QImage activePicture_;
    qreal picturesRatio_ = 0;
    QImage blend_; // a frame between the two glow states
};

} // namespace tavirel
