/*
 * Casts a shape's blurred shadow by filling its coverage into an alpha mask, blurring it with box
 * passes, tinting it with the shadow colour and keeping the result. The cached image is remade
 * only when the shape, coverage or pixel ratio (beyond tolerance) differs, or after setColour or
 * setRadius cleared it.
 */
#include "Views/Onboarding/OnboardingShadow.h"

#include "Views/Onboarding/OnboardingPaintCache.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavirel {

namespace {

// One box pass of width 2r+1 over `count` samples spaced `stride` apart, with zeros beyond the ends.
void boxPass(uchar* data, int count, int stride, int r, std::vector<int>& scratch)
{
    // A zero or negative half-width leaves the samples untouched.
    if (r <= 0)
        return;
    // The samples are copied first so that the running sum reads the original values while the
    // output overwrites them.
    scratch.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        scratch[static_cast<size_t>(i)] = data[i * stride];
    const int width = 2 * r + 1;
    int sum = 0;
    // The first window covers samples 0 to r; the part before sample 0 counts as zero.
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += scratch[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        // Rounded mean of the window around i, then the window slides one step. With r=1 and
        // samples 3,6,9: 9 gives 3, adding 9 gives 18 and 6, dropping 3 gives 15 and 5.
        data[i * stride] = static_cast<uchar>((sum + width / 2) / width);
        const int enter = i + r + 1;
        const int leave = i - r;
        if (enter < count)
            sum += scratch[static_cast<size_t>(enter)];
        if (leave >= 0)
            sum -= scratch[static_cast<size_t>(leave)];
    }
}

} // namespace

void OnboardingShadow::setColour(QColor colour)
{
    if (colour == colour_)
        return;
    colour_ = colour;
    // Clearing the image makes the next paint() rebuild it.
    cached_ = QImage();
}

void OnboardingShadow::setRadius(double radius)
{
    if (radius == radius_)
        return;
    radius_ = radius;
    cached_ = QImage();
}

bool OnboardingShadow::servesRatio(qreal madeAt, qreal wanted)
{
    // A ratio of 0 means nothing has been made yet. Made at 2, a wanted 2.2 is off by 0.1 and
    // served; 2.3 is off by 0.15 and rebuilt.
    return madeAt > 0 && std::abs(wanted / madeAt - 1.0) <= ratioTolerance;
}

void OnboardingShadow::blur(QImage& image, double sigma)
{
    if (sigma <= 0 || image.isNull())
        return;
    if (image.format() != QImage::Format_Alpha8 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box blurs of this half-width approximate a Gaussian of the given deviation.
    const double width = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    const int r = std::max(1, static_cast<int>(std::lround((width - 1.0) / 2.0)));
    // In premultiplied ARGB all four bytes are blurred alike, which keeps each colour byte no
    // larger than its alpha.
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    std::vector<int> scratch;
    const int w = image.width();
    const int h = image.height();
    const int line = static_cast<int>(image.bytesPerLine());
    uchar* bits = image.bits();
    // Each of the three passes blurs rows, then columns; columns step by bytesPerLine.
    for (int channel = 0; channel < channels; ++channel) {
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < h; ++y)
                boxPass(bits + y * line + channel, w, channels, r, scratch);
            for (int x = 0; x < w; ++x)
                boxPass(bits + x * channels + channel, h, line, r, scratch);
        }
    }
}

void OnboardingShadow::paint(QPainter& painter, const QPainterPath& shape, const QBrush& coverage)
{
    // A fully transparent colour or an empty shape draws nothing.
    if (colour_.alpha() == 0 || shape.isEmpty())
        return;
    const qreal ratio = OnboardingPaintCache::pixelRatio(painter);
    const double reachPoints = reach(radius_);
    // The image reaches past the shape on every side; radius 10 adds 17 points.
    const QRectF bounds = shape.boundingRect().adjusted(-reachPoints, -reachPoints, reachPoints, reachPoints);

    // The offset is not part of the key, as it only moves where the kept image is drawn.
    if (cached_.isNull() || !servesRatio(cachedRatio_, ratio) || cachedShape_ != shape || cachedCoverage_ != coverage) {
        const QSize pixels(std::max(1, static_cast<int>(std::ceil(bounds.width() * ratio))),
                           std::max(1, static_cast<int>(std::ceil(bounds.height() * ratio))));
        QImage mask(pixels, QImage::Format_Alpha8);
        // A new QImage's pixels are uninitialised, so the mask is zeroed before the shape is
        // filled in.
        mask.fill(0);
        {
            QPainter p(&mask);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(ratio, ratio);
            p.translate(-bounds.topLeft());
            p.fillPath(shape, coverage);
        }
        // The platform's shadow radius reads as about twice the Gaussian's deviation.
        blur(mask, radius_ / 2.0 * ratio);
        QImage tinted(pixels, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(colour_);
        {
            QPainter p(&tinted);
            // DestinationIn keeps the solid colour only where the mask has alpha, scaled by it.
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, mask);
        }
        cached_ = tinted;
        cachedShape_ = shape;
        cachedCoverage_ = coverage;
        cachedRatio_ = ratio;
        cachedShapeBounds_ = bounds;
    }
    // The image is drawn into the bounds it was made for in points, so a ratio served within
    // tolerance is stretched to fit.
    painter.drawImage(cachedShapeBounds_.translated(offset_), cached_);
}

} // namespace tavirel
