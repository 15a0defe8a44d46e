#include "Views/Onboarding/RotationGestureGuide.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Onboarding/OnboardingPaintCache.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QPainter>

#include <cmath>

namespace tavirel {

namespace {

constexpr double guideSymbolPointSize = 54;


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
    // The tile turned by 5° and grown by 2.5 %, with its shadow below and its glow around.
    const double grown = side * 1.025 * (std::cos(5 * M_PI / 180) + std::sin(5 * M_PI / 180));
    const double reach = OnboardingShadow::reach(18) + 9;
    const double half = grown / 2 + reach;
    return QRectF(side / 2 - half, side / 2 - half, 2 * half, 2 * half);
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

void RotationGestureGuide::paint(QPainter& painter)
{
    const Pose now = currentPose();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(side / 2, side / 2);
    painter.rotate(now.angle);
    painter.scale(now.scale, now.scale);
    const QRectF tile(-side / 2, -side / 2, side, side);
    const QPainterPath shape = zeriContinuousRoundedRect(tile, cornerRadius);

    // The glow moves between its two states; blending the two ready-made glows saves blurring a new
    // one on every frame.
    const double active = (now.glowRadius - 9) / (18 - 9);
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * (1 - active));
    restingGlow_.paint(painter, shape);
    painter.setOpacity(opacity * active);
    activeGlow_.paint(painter, shape);
    painter.setOpacity(opacity);

    // The tile itself (its drop shadow, its picture cut to the rounded shape and its outline) is drawn
    // once into an image and only turned and scaled on each frame of the swing: cutting the picture
    // to a curved shape anew on every frame costs far more than moving a finished image.
    const qreal ratio = OnboardingPaintCache::pixelRatio(painter);
    const double reach = OnboardingShadow::reach(dropShadow_.radius());
    const QRectF area = tile.adjusted(-reach, -reach, reach, reach).translated(dropShadow_.offset()).united(tile.adjusted(-1, -1, 1, 1));
    if (tileImage_.isNull() || !OnboardingShadow::servesRatio(tileImageRatio_, ratio)) {
        QImage image(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(ratio, ratio);
        p.translate(-area.topLeft());
        dropShadow_.paint(p, shape);
        paintTile(p, tile);
        p.end();
        tileImage_ = image;
        tileImageRatio_ = ratio;
    }
    painter.drawImage(area, tileImage_);
    painter.restore();
}

} // namespace tavirel
