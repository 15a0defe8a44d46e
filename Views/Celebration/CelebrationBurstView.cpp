/*
 * Hosts a banner and optional confetti in a circular widget and drives both from one clock.
 * setTime() stores the elapsed seconds, advances the confetti and asks for a repaint. paintEvent
 * clips to the disc, draws the banner scaled about the centre and faded using
 * CelebrationBannerMotion for the current time, and then draws the confetti on top.
 */
#include "Views/Celebration/CelebrationBurstView.h"

#include "Views/Celebration/CelebrationBannerMotion.h"
#include "Views/Celebration/CelebrationBannerView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavirel {

CelebrationBurstView::CelebrationBurstView(CelebrationBannerView* banner,
                                           std::unique_ptr<CelebrationConfetti> confetti, bool reduceMotion,
                                           QWidget* parent)
    : QWidget(parent), banner_(banner), confetti_(std::move(confetti)), reduceMotion_(reduceMotion)
{
    const int side = static_cast<int>(CelebrationBannerView::side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(side, side);
    if (banner_) {
        // Becoming its parent ties the banner's lifetime to this view. Marking it painted-by-host
        // leaves the scaled, faded copy drawn here as the only one.
        banner_->setParent(this);
        banner_->setGeometry(0, 0, side, side);
        banner_->setPaintedByHost(true);
        banner_->show();
    }
    // Births the particles due at time 0 (the first of each cell), so confetti shows on the very
    // first frame.
    if (confetti_)
        confetti_->advance(0);
}

CelebrationBurstView::~CelebrationBurstView() = default;

void CelebrationBurstView::setTime(double seconds)
{
    time_ = seconds;
    if (confetti_)
        confetti_->advance(seconds);
    update();
}

void CelebrationBurstView::stopConfetti(double seconds)
{
    if (confetti_)
        confetti_->stopEmitting(std::max(seconds, time_));
}

double CelebrationBurstView::bannerScale() const
{
    return CelebrationBannerMotion::scale(time_, reduceMotion_);
}

double CelebrationBurstView::bannerOpacity() const
{
    return CelebrationBannerMotion::opacity(time_, reduceMotion_);
}

void CelebrationBurstView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, width(), height());
    QPainterPath clip;
    clip.addEllipse(disc);
    painter.setClipPath(clip);
    if (banner_) {
        painter.save();
        const double scale = bannerScale();
        painter.setOpacity(bannerOpacity());
        // Translating to the centre, scaling and translating back scales about the centre: at
        // scale 0.5 the corner (0, 0) lands on (55, 55).
        painter.translate(disc.center());
        painter.scale(scale, scale);
        painter.translate(-disc.center());
        banner_->paintBanner(painter);
        painter.restore();
    }
    // The confetti falls in front of the banner, clipped to the circle.
    if (confetti_)
        confetti_->paint(painter);
}

} // namespace tavirel
