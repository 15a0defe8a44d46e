#include "Views/Onboarding/RotationGestureGuide.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Onboarding/OnboardingPaintCache.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

constexpr double guideSymbolPointSize = 54;

// The tile at rest about its centre.
QRectF guideTileAboutCentre()
{
    return { -RotationGestureGuide::side / 2, -RotationGestureGuide::side / 2, RotationGestureGuide::side,
             RotationGestureGuide::side };
}


} // namespace

RotationGestureGuide::RotationGestureGuide(const OnboardingPictures& pictures, Scheduler& scheduler)
    : scheduler_(scheduler)
    , picture_(pictures.load(QString::fromLatin1(pictureName)))
    , dropShadow_(OnboardingPalette::black(0.62), 18, QPointF(0, 9))
    , restingGlow_(OnboardingPalette::blue(0.1), 9)
    , activeGlow_(OnboardingPalette::blue(0.22), 18)
{
}

RotationGestureGuide::~RotationGestureGuide() = default;

RotationGestureGuide::Pose RotationGestureGuide::pose(bool reduceMotion, double progress)
{
    const double p = reduceMotion ? 0.0 : progress;
    const double glowAlpha = 0.1 + (0.22 - 0.1) * p;
    const double glowRadius = 9 + (18 - 9) * p;
    if (reduceMotion)
        return { 0, 1, glowAlpha, glowRadius };
    return { -5 + 10 * p, 0.985 + (1.025 - 0.985) * p, glowAlpha, glowRadius };
}

double RotationGestureGuide::swingProgress(double elapsed)
{
    if (elapsed <= 0)
        return 0;
    const double legs = elapsed / halfPeriod;
    const double leg = std::floor(legs);
    const double within = zeriTransitionProgress(ZeriTransition::easeInOut(halfPeriod), (legs - leg) * halfPeriod);
    return static_cast<long long>(leg) % 2 == 0 ? within : 1 - within;
}

void RotationGestureGuide::shown(bool reduceMotion)
{
    reduceMotion_ = reduceMotion;
    if (reduceMotion || ticks_)
        return;
    animating_ = true;
    start_ = scheduler_.uptime().now();
    // A slow swing of a few degrees reads as smooth at 24 frames a second, for well under half the
    // work of following the display.
    ticks_ = scheduler_.every(swingFrameInterval, 0, [this] { changed(); });
    changed();
}

void RotationGestureGuide::hidden()
{
    ticks_.reset();
}

RotationGestureGuide::Pose RotationGestureGuide::currentPose() const
{
    if (reduceMotion_ || !animating_)
        return pose(reduceMotion_, 0);
    return pose(false, swingProgress(scheduler_.uptime().now() - start_));
}

QRectF RotationGestureGuide::paintBounds() const
{
    // The finished picture (tile, shadow below, glow around) turned by up to 5° either way and grown by
    // 2.5 %; between those turns it reaches less far.
    QRectF all;
    for (const double angle : { -5.0, 5.0 }) {
        QTransform swing;
        swing.translate(side / 2, side / 2).rotate(angle).scale(1.025, 1.025);
        all |= swing.mapRect(pictureArea());
    }
    return all.adjusted(-1, -1, 1, 1);
}

void RotationGestureGuide::paintTile(QPainter& painter, const QRectF& tile)
{
    const QPainterPath shape = zeriContinuousRoundedRect(tile, cornerRadius);
    painter.save();
    painter.setClipPath(shape);
    if (picture_) {
        const QSizeF fitted = QSizeF(picture_->size()).scaled(tile.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(tile.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *picture_);
    } else {
        const double s = guideSymbolPointSize * 1.1;
        SymbolCatalog::paint(painter, QRectF(tile.center() - QPointF(s / 2, s / 2), QSizeF(s, s)),
                             QString::fromLatin1(fallbackSymbol), OnboardingPalette::blue());
    }
    painter.restore();
    painter.setPen(QPen(OnboardingPalette::blue(0.3), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void RotationGestureGuide::makePictures(qreal ratio)
{
    const QRectF tile = guideTileAboutCentre();
    const QPainterPath shape = zeriContinuousRoundedRect(tile, cornerRadius);
    const QRectF area = pictureArea();
    const QSize pixels(static_cast<int>(std::ceil(area.width() * ratio)), static_cast<int>(std::ceil(area.height() * ratio)));
    const auto picture = [&](OnboardingShadow& glow) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(ratio, ratio);
        p.translate(-area.topLeft());
        glow.paint(p, shape);
        dropShadow_.paint(p, shape);
        paintTile(p, tile);
        return image;
    };
    restingPicture_ = picture(restingGlow_);
    activePicture_ = picture(activeGlow_);
    picturesRatio_ = ratio;
}

QRectF RotationGestureGuide::pictureArea() const
{
    const QRectF tile = guideTileAboutCentre();
    const double glowReach = OnboardingShadow::reach(activeGlow_.radius());
    const double shadowReach = OnboardingShadow::reach(dropShadow_.radius());
    return tile.adjusted(-glowReach, -glowReach, glowReach, glowReach)
        .united(tile.adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach).translated(dropShadow_.offset()));
}

void RotationGestureGuide::paint(QPainter& painter)
{
    // The whole tile at rest (glow, drop shadow, picture cut to the rounded shape, outline) is made
    // once for each glow state; a frame of the swing turns and scales one finished picture. Cutting
    // the picture to a curved shape and laying two glows under it on every frame costs several times
    // more. Made for the painter's scale before the swing's own, which only breathes by a few percent.
    const qreal ratio = OnboardingPaintCache::pixelRatio(painter);
    if (restingPicture_.isNull() || !OnboardingShadow::servesRatio(picturesRatio_, ratio))
        makePictures(ratio);

    const Pose now = currentPose();
    const double active = std::clamp((now.glowRadius - 9) / (18 - 9), 0.0, 1.0);
    const QImage* shown = active <= 0 ? &restingPicture_ : active >= 1 ? &activePicture_ : nullptr;
    if (!shown) {
        // The glow between its states. Everything but the glow is the same in both pictures and lies
        // over it, so the blend of the two pictures is the tile over the blend of the two glows.
        if (blend_.size() != restingPicture_.size())
            blend_ = QImage(restingPicture_.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&blend_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, restingPicture_);
        p.setOpacity(active);
        p.drawImage(0, 0, activePicture_);
        p.end();
        shown = &blend_;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(side / 2, side / 2);
    painter.rotate(now.angle);
    painter.scale(now.scale, now.scale);
    painter.drawImage(pictureArea(), *shown);
    painter.restore();
}

} // namespace tavirel
