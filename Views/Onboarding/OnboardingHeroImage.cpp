/*
 * Loads the named picture through OnboardingPictures at construction, feathers its four edges
 * once, and paints it fitted and centred in the box. The scaled copy is kept in an
 * OnboardingPaintCache that rebuilds only when the target size or pixel ratio changes, so later
 * repaints only copy it. When no picture loads, paint draws a faintly filled rounded panel with
 * the blue fallback symbol centred in it.
 */
#include "Views/Onboarding/OnboardingHeroImage.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Onboarding/OnboardingPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavirel {

OnboardingHeroImage::OnboardingHeroImage(const QString& asset, double width, double height,
                                         const OnboardingPictures& pictures)
    : asset_(asset), size_(width, height)
{
    // The feathering runs once here, not on each paint. A failed load leaves picture_ empty, and
    // that empty value is what makes paint draw the fallback.
    if (auto image = load(asset, pictures))
        picture_ = feathered(*image);
}

std::optional<QImage> OnboardingHeroImage::load(const QString& asset, const OnboardingPictures& pictures)
{
    return pictures.load(asset);
}

QRectF OnboardingHeroImage::fitted(const QSizeF& picture, const QSizeF& box)
{
    // An empty picture has no aspect ratio to keep, so the whole box is returned.
    if (picture.isEmpty())
        return QRectF(QPointF(0, 0), box);
    const QSizeF size = picture.scaled(box, Qt::KeepAspectRatio);
    // Example: a 400×200 picture in a 300×300 box scales to 300×150 and is placed at (0, 75).
    return QRectF(QPointF((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
}

QRectF OnboardingHeroImage::pictureRect() const
{
    return picture_ ? fitted(picture_->size(), size_) : QRectF(QPointF(0, 0), size_);
}

QImage OnboardingHeroImage::feathered(const QImage& picture)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    // DestinationIn keeps the image's colour and multiplies its alpha by the fill's alpha, so each
    // gradient only fades the image. The two fills compound, so the corners fade on both axes.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient across(0, 0, out.width(), 0);
    across.setColorAt(0, Qt::transparent);
    across.setColorAt(0.1, Qt::black);
    across.setColorAt(0.9, Qt::black);
    across.setColorAt(1, Qt::transparent);
    p.fillRect(out.rect(), across);
    QLinearGradient down(0, 0, 0, out.height());
    down.setColorAt(0, Qt::transparent);
    down.setColorAt(0.08, Qt::black);
    down.setColorAt(0.92, Qt::black);
    down.setColorAt(1, Qt::transparent);
    p.fillRect(out.rect(), down);
    return out;
}

void OnboardingHeroImage::paint(QPainter& painter)
{
    // Without a picture the whole box is used, matching what pictureRect returns in that case.
    if (!picture_) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(QPointF(0, 0), size_);
        painter.fillPath(zeriContinuousRoundedRect(box, fallbackCornerRadius),
                         OnboardingPalette::color(ZeriColor::white().opacity(0.035)));
        const QRectF symbol(box.center() - QPointF(fallbackSymbolSize / 2, fallbackSymbolSize / 2),
                            QSizeF(fallbackSymbolSize, fallbackSymbolSize));
        SymbolCatalog::paint(painter, symbol, QString::fromLatin1(fallbackSymbol), OnboardingPalette::blue());
        painter.restore();
        return;
    }
    // Scaled once per pixel ratio; repaints only copy it.
    const QRectF target = pictureRect();
    // The callback runs only when the cache rebuilds. It draws the already-feathered picture into
    // a rect of the target's logical size.
    const QImage& scaled = cache_.image(target.size(), OnboardingPaintCache::pixelRatio(painter),
                                        [this](QPainter& p, const QRectF& rect) {
                                            p.setRenderHint(QPainter::SmoothPixmapTransform);
                                            p.drawImage(rect, *picture_);
                                        });
    painter.drawImage(target, scaled);
}

} // namespace tavirel
