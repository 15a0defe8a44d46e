/*
 * Paints the tour's opaque backdrop in four layers and caches the result. `paint` asks `cache_`
 * for an image of `paintLayers` at the item's size and the painter's pixel ratio, so the layers
 * are drawn again only when the size or ratio changes. The tilted streak is drawn once by
 * `streakImage`, centred on its own origin, and kept per thread. `paintLayers` then draws that
 * streak rotated and raised about the rect's centre. Because `paintLayers` is static, it can draw
 * the same backdrop into any painter and rect.
 */
#include "Views/Onboarding/OnboardingBackground.h"

#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingShadow.h"
#include "Views/Kit/GlassSurfaceLook.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace tavirel {

namespace {

constexpr QSizeF streakSize(1420, 54);
constexpr double streakAngle = 13;
constexpr double streakBlur = 12;
constexpr double streakLift = 30;



// The streak, blurred, in an image at `ratio` pixels per point centred on the origin.
QImage streakImage(qreal ratio)
{
    // The image grows by the blur's reach on every side so the blurred edge is not cut off: for a
    // reach r, the bounds are 1420 + 2r by 54 + 2r points.
    const double reach = OnboardingShadow::reach(streakBlur);
    const QRectF bounds(-streakSize.width() / 2 - reach, -streakSize.height() / 2 - reach,
                        streakSize.width() + 2 * reach, streakSize.height() + 2 * reach);
    // The size is in device pixels, rounded up, so that the whole of the bounds fits at fractional
    // ratios.
    QImage image(QSize(static_cast<int>(std::ceil(bounds.width() * ratio)),
                       static_cast<int>(std::ceil(bounds.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(ratio, ratio);
        // After this translation the bounds' top-left corner lands on the image origin, so the
        // capsule below can be given in coordinates centred on zero.
        p.translate(-bounds.topLeft());
        const QRectF capsule(-streakSize.width() / 2, -streakSize.height() / 2, streakSize.width(), streakSize.height());
        // The gradient runs across the capsule's width. Both ends are transparent so the streak
        // fades out, with blue at 14 % a third of the way in and orange at 8 % two thirds in.
        QLinearGradient fill(capsule.left(), 0, capsule.right(), 0);
        const QColor blue = OnboardingPalette::blue();
        const QColor orange = OnboardingPalette::color(ZeriColor::orange());
        fill.setColorAt(0, Qt::transparent);
        fill.setColorAt(1.0 / 3, OnboardingPalette::withAlpha(blue, 0.14));
        fill.setColorAt(2.0 / 3, OnboardingPalette::withAlpha(orange, 0.08));
        fill.setColorAt(1, Qt::transparent);
        p.fillPath(zeriCapsule(capsule), fill);
    }
    // The blur is sized in device pixels. At ratio 2 it gets 12 / 2 × 2 = 12.
    OnboardingShadow::blur(image, streakBlur / 2.0 * ratio);
    image.setDevicePixelRatio(ratio);
    // The offset records, in whole points, where the image's top-left sits relative to the
    // streak's centre; `paintLayers` draws the image at this offset.
    image.setOffset(QPoint(static_cast<int>(bounds.left()), static_cast<int>(bounds.top())));
    return image;
}

} // namespace

OnboardingBackground::OnboardingBackground(const QSizeF& size, QGraphicsItem* parent) : QGraphicsItem(parent), size_(size)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void OnboardingBackground::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The cached image is already at the painter's pixel ratio, so this step only copies it into
    // the bounding rect.
    painter->drawImage(boundingRect(), cache_.image(size_, OnboardingPaintCache::pixelRatio(*painter), paintLayers));
}

void OnboardingBackground::paintLayers(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // 1: black.
    painter.fillRect(rect, Qt::black);
    // 2: a faint diagonal from the top-leading to the bottom-trailing corner.
    QLinearGradient diagonal(rect.topLeft(), rect.bottomRight());
    diagonal.setColorAt(0, OnboardingPalette::srgb(0.015, 0.025, 0.045));
    diagonal.setColorAt(0.5, Qt::black);
    diagonal.setColorAt(1, OnboardingPalette::srgb(0.012, 0.018, 0.030));
    painter.fillRect(rect, diagonal);
    // 3: the streak, turned 13° clockwise about its centre and lifted 30 points.
    static thread_local QImage streak;
    const qreal ratio = OnboardingPaintCache::pixelRatio(painter);
    // The streak does not depend on `rect`, so only a change of pixel ratio (or the first use on a
    // thread) draws it again.
    if (streak.isNull() || streak.devicePixelRatio() != ratio) {
        streak = streakImage(ratio);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the rect's centre raised by 30 points. In Qt's downward y axis, a
    // positive rotation turns clockwise.
    painter.translate(rect.center() - QPointF(0, streakLift));
    painter.rotate(streakAngle);
    // Dividing the pixel size by the ratio gives points, so the streak covers the same area at any
    // density.
    const QSizeF streakPoints = QSizeF(streak.size()) / ratio;
    painter.drawImage(QRectF(QPointF(streak.offset()), streakPoints), streak);
    painter.restore();
    // 4: a blue glow from the middle of the top edge.
    QRadialGradient glow(QPointF(rect.center().x(), rect.top()), 620);
    const QColor blue = OnboardingPalette::blue();
    // Two stops share one colour, so the glow is flat out to 40 points from the top centre. It
    // then fades to nothing at 620 points.
    glow.setColorAt(40.0 / 620.0, OnboardingPalette::withAlpha(blue, 0.055));
    glow.setColorAt(0, OnboardingPalette::withAlpha(blue, 0.055));
    glow.setColorAt(1, OnboardingPalette::withAlpha(blue, 0));
    painter.fillRect(rect, glow);
    // This balances the `save` at the start, so the caller's painter comes back unchanged.
    painter.restore();
}

} // namespace tavirel
