#include "Views/HUD/ZeriOverlayView.h"

#include "Core/UILabConfiguration.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriAccessible.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriGround.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <functional>
#include <cmath>
#include <vector>

namespace tavirel {

namespace {

constexpr double discSide = HUDViewModel::contentSize;

// Three box-blur passes each way approximate a Gaussian blur of the alpha channel.
void boxBlur(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int width = image.width();
    const int height = image.height();
    std::vector<int> line(static_cast<size_t>(std::max(width, height)));
    auto pass = [&](int count, int length, auto at) {
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j)
                line[static_cast<size_t>(j)] = at(i, j);
            int sum = 0;
            for (int j = -radius; j <= radius; ++j)
                sum += line[static_cast<size_t>(std::clamp(j, 0, length - 1))];
            for (int j = 0; j < length; ++j) {
                at(i, j) = static_cast<uchar>(sum / (2 * radius + 1));
                sum += line[static_cast<size_t>(std::min(j + radius + 1, length - 1))];
                sum -= line[static_cast<size_t>(std::max(j - radius, 0))];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width, [&](int y, int x) -> uchar& { return image.scanLine(y)[x]; });
        pass(width, height, [&](int x, int y) -> uchar& { return image.scanLine(y)[x]; });
    }
}

struct ShadowImage {
    QImage image;
    double margin = 0;
};

// The disc's black shadow, blurred by `radius` and moved by `offset`, with the disc itself cut out so
// that it never darkens a see-through surface. Made once per look and pixel ratio.
const ShadowImage& discShadow(double radius, const QPointF& offset, qreal pixelRatio)
{
    static QHash<QString, ShadowImage> cache;
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(radius).arg(offset.x()).arg(offset.y()).arg(pixelRatio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    ShadowImage shadow;
    shadow.margin = std::ceil(radius * 1.5 + std::max(std::abs(offset.x()), std::abs(offset.y())));
    const double imageSide = discSide + 2 * shadow.margin;
    const int pixels = static_cast<int>(std::ceil(imageSide * pixelRatio));
    QImage alpha(pixels, pixels, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelRatio, pixelRatio);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(shadow.margin + offset.x(), shadow.margin + offset.y(), discSide, discSide));
    }
    // A layer shadow's radius is about two standard deviations of its Gaussian.
    const double sigma = radius / 2 * pixelRatio;
    boxBlur(alpha, static_cast<int>(std::lround(std::sqrt(12 * sigma * sigma / 3 + 1) / 2)));
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(pixelRatio, pixelRatio);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(shadow.margin, shadow.margin, discSide, discSide));
    }
    shadow.image = alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    shadow.image.setDevicePixelRatio(pixelRatio);
    return *cache.insert(key, shadow);
}

// Qt's raster engine blends antialiased shapes of a see-through colour far more slowly than opaque
// ones, and slowly enough to matter at sixty redraws a second. See-through parts are therefore drawn
// opaque into a scratch layer that is then laid down at the colour's opacity in one image blend.
void paintSeeThrough(QPainter& painter, const QColor& colour, const QRectF& bounds,
                     const std::function<void(QPainter&, const QColor&)>& paint)
{
    if (colour.alpha() == 255) {
        paint(painter, colour);
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QRect area = bounds.toAlignedRect();
    static QImage scratch;
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    if (scratch.width() < pixels.width() || scratch.height() < pixels.height())
        scratch = QImage(pixels.expandedTo(scratch.size()), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::transparent);
    QColor opaque = colour;
    opaque.setAlpha(255);
    {
        QPainter layer(&scratch);
        layer.setRenderHints(painter.renderHints());
        layer.translate(-area.topLeft());
        layer.setFont(painter.font());
        paint(layer, opaque);
    }
    painter.save();
    painter.setOpacity(painter.opacity() * colour.alphaF());
    painter.drawImage(QRectF(area), scratch, QRectF(QPointF(0, 0), QSizeF(pixels)));
    painter.restore();
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& colour)
{
    paintSeeThrough(painter, colour, rect, [&](QPainter& layer, const QColor& opaque) {
        SymbolCatalog::paint(layer, rect, symbol, opaque);
    });
}

// Qt's raster engine hands an image blend of more than about 95 rows to its thread pool; for an
// overlay this small, waking the pool costs more than the blend itself. Bands of 64 rows keep each
// blend on the calling thread.
void drawInBands(QPainter& painter, const QRectF& target, const QImage& image)
{
    constexpr int band = 64;
    const double pointsPerRow = target.height() / image.height();
    for (int row = 0; row < image.height(); row += band) {
        const int rows = std::min(band, image.height() - row);
        painter.drawImage(QRectF(target.x(), target.y() + row * pointsPerRow, target.width(), rows * pointsPerRow), image,
                          QRectF(0, row, image.width(), rows));
    }
}

// Qt draws glyphs taller than 64 device pixels as filled paths, which at a pixel ratio of 2 makes the
// 34-point percentage the slowest part of an update. The percentage uses a handful of characters, so
// each is drawn once per font, colour and pixel ratio and then laid down as an image.
void drawCachedText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour)
{
    static QHash<QString, QImage> glyphs;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const QChar character : text)
        width += metrics.horizontalAdvance(character);
    double x = rect.center().x() - width / 2;
    for (const QChar character : text) {
        const double advance = metrics.horizontalAdvance(character);
        const QString key = QStringLiteral("%1/%2/%3/%4").arg(character).arg(font.key()).arg(colour.rgba()).arg(ratio);
        auto found = glyphs.constFind(key);
        if (found == glyphs.constEnd()) {
            // Room on either side for strokes that reach past the advance.
            const QSizeF size(advance + metrics.height(), metrics.height());
            QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter glyph(&image);
            glyph.setRenderHint(QPainter::TextAntialiasing);
            glyph.setFont(font);
            glyph.setPen(colour);
            glyph.drawText(QPointF(metrics.height() / 2, metrics.ascent()), QString(character));
            glyph.end();
            if (glyphs.size() > 256)
                glyphs.clear();
            found = glyphs.insert(key, image);
        }
        // Whole device pixels: an image laid at a fraction of a pixel is resampled, which is slow.
        const QPointF at(std::round((x - metrics.height() / 2) * ratio) / ratio, std::round(rect.top() * ratio) / ratio);
        painter.drawImage(at, *found);
        x += advance;
    }
}

QRectF disc()
{
    return QRectF(0, 0, discSide, discSide);
}


} // namespace

ZeriOverlayView::ZeriOverlayView(const OverlaySnapshot& snapshot, HUDAppearanceMode appearance,
                                 std::optional<bool> usesNativeClearLiquidGlass, std::function<bool()> compositing,
                                 QWidget* parent)
    : QWidget(parent)
    , compositing_(std::move(compositing))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(static_cast<int>(discSide), static_cast<int>(discSide));
    setContent(snapshot, appearance, usesNativeClearLiquidGlass);
}

void ZeriOverlayView::setContent(const OverlaySnapshot& snapshot, HUDAppearanceMode appearance,
                                 std::optional<bool> usesNativeClearLiquidGlass)
{
    const bool wasDial = snapshot_.isDial();
    const HUDAppearanceMode previousAppearance = appearance_;
    const bool previousFlag = usesNativeClearLiquidGlass_;
    const HUDBackgroundLook previousBackground = background_;
    snapshot_ = snapshot;
    appearance_ = appearance;
    nativeGlassAvailable_ = nativeGlassAvailable(compositing_ && compositing_());
    usesNativeClearLiquidGlass_ = usesNativeClearLiquidGlass.value_or(nativeGlassAvailable_);
    background_ = HUDViewModel::background(appearance_, usesNativeClearLiquidGlass_, nativeGlassAvailable_);
    ZeriAccessible::setName(this, accessibilityLabel());

    // From one dial to the next on the same look only the ring and the centre change.
    const bool sameBase = wasDial && snapshot_.isDial() && previousAppearance == appearance_
        && previousFlag == usesNativeClearLiquidGlass_ && previousBackground == background_;
    const double reach = HUDViewModel::ringDiameter / 2 + HUDViewModel::ringLineWidth;
    const QRect dialArea = QRectF(discSide / 2 - reach, discSide / 2 - reach, 2 * reach, 2 * reach).toAlignedRect();
    if (parentWidget() && OverlayPanel::isPaintedByPanel(this)) {
        // The panel paints this view, its shadow included, and may be scaling it.
        auto* panel = qobject_cast<OverlayPanel*>(parentWidget());
        if (sameBase && panel && panel->presentationScale() == 1)
            panel->update(dialArea.translated(pos()));
        else
            parentWidget()->update();
    } else {
        update(sameBase ? dialArea : rect());
    }
}

bool ZeriOverlayView::nativeGlassAvailable(bool compositorRunning)
{
    return ZeriGlass::nativeGlassRule(true, compositorRunning,
                                      UILabConfiguration::isSnapshot());
}

void ZeriOverlayView::paintEvent(QPaintEvent*)
{
    if (OverlayPanel::isPaintedByPanel(this))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintInPanel(painter);
}

void ZeriOverlayView::paintInPanel(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = std::sqrt(std::abs(painter.transform().determinant()));
    const QImage& base = baseLayer(ratio * std::max(scale, 1.0));
    const double margin = baseLayerMargin();
    drawInBands(painter, QRectF(-margin, -margin, discSide + 2 * margin, discSide + 2 * margin), base);
    if (const auto* glyph = snapshot_.glyph())
        paintGlyph(painter, *glyph);
    else
        paintDial(painter);
    painter.restore();
}

double ZeriOverlayView::baseLayerMargin() const
{
    const double offset = std::max(std::abs(background_.shadowOffset.x()), std::abs(background_.shadowOffset.y()));
    return std::ceil(background_.shadowRadius * 1.5 + offset);
}

// What stays the same from one update to the next — shadow, surface, the dial's track ring and the
// rim — is drawn once per look, palette and pixel ratio and then laid down as one image.
const QImage& ZeriOverlayView::baseLayer(qreal ratio) const
{
    static QHash<QString, QImage> cache;
    const QPalette& colours = palette();
    const bool dial = snapshot_.isDial();
    const HUDDialColors dialColours
        = HUDViewModel::dialColors(HUDViewModel::usesNativeClearStyling(appearance_, usesNativeClearLiquidGlass_));
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                            .arg(static_cast<int>(background_.surface))
                            .arg(background_.shade.resolve(colours).rgba())
                            .arg(colours.color(QPalette::Window).rgba())
                            .arg(colours.color(QPalette::WindowText).rgba())
                            .arg(dial ? dialColours.track.resolve(colours).rgba() : 0u)
                            .arg(dial)
                            .arg(ratio);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;

    const double margin = baseLayerMargin();
    const double side = discSide + 2 * margin;
    QImage image((QSizeF(side, side) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(margin, margin);
    paintShadow(painter);
    paintSurface(painter);
    if (dial) {
        const double radius = HUDViewModel::ringDiameter / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(dialColours.track.resolve(colours), HUDViewModel::ringLineWidth));
        painter.drawEllipse(QPointF(discSide / 2, discSide / 2), radius, radius);
    }
    // The rim sits on the disc's edge, clear of the content.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(background_.rim.resolve(colours), 1));
    painter.drawEllipse(disc().adjusted(0.5, 0.5, -0.5, -0.5));
    painter.end();
    if (cache.size() > 32)
        cache.clear();
    return *cache.insert(key, image);
}

void ZeriOverlayView::paintShadow(QPainter& painter) const
{
    if (background_.shadowOpacity <= 0)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = std::sqrt(std::abs(painter.transform().determinant()));
    const ShadowImage& shadow = discShadow(background_.shadowRadius, background_.shadowOffset, ratio * std::max(scale, 1.0));
    painter.save();
    painter.setOpacity(painter.opacity() * background_.shadowOpacity);
    painter.drawImage(QPointF(-shadow.margin, -shadow.margin), shadow.image);
    painter.restore();
}

void ZeriOverlayView::paintSurface(QPainter& painter) const
{
    const QPalette& colours = palette();
    painter.save();
    painter.setPen(Qt::NoPen);
    const QColor shade = background_.shade.resolve(colours);
    if (shade.alpha() > 0) {
        painter.setBrush(shade);
        painter.drawEllipse(disc());
    }
    switch (background_.surface) {
    case HUDSurface::nativeClearGlass: {
        // The dial on our glass is drawn in white, so the pane is the darker variant of the glass,
        // whatever the palette, to keep the white readable.
        QPainterPath circle;
        circle.addEllipse(disc().adjusted(0.5, 0.5, -0.5, -0.5));
        paintNativeGlass(painter, circle, ZeriColor::clear().resolve(colours), true);
        break;
    }
    case HUDSurface::clearMaterial: {
        // Under white content the shade is the material. Under the palette's content, the palette's
        // window colour, dense enough that its text keeps 3:1 over a desktop of the other tone, yet
        // thinner than the frosted look.
        if (shade.alpha() > 0)
            break;
        painter.setBrush(ZeriGround::hudClearMaterial.colour(colours));
        painter.drawEllipse(disc());
        break;
    }
    case HUDSurface::frostedMaterial: {
        // The regular material: denser than the ultra-thin one, still letting the desktop through.
        painter.setBrush(ZeriGround::hudFrosted.colour(colours));
        painter.drawEllipse(disc());
        break;
    }
    case HUDSurface::solid: {
        QColor window = colours.color(QPalette::Window);
        window.setAlpha(255);
        painter.setBrush(window);
        painter.drawEllipse(disc());
        break;
    }
    }
    painter.restore();
}

void ZeriOverlayView::paintDial(QPainter& painter) const
{
    const QPalette& colours = palette();
    const bool nativeStyling = HUDViewModel::usesNativeClearStyling(appearance_, usesNativeClearLiquidGlass_);
    const HUDDialColors dial = HUDViewModel::dialColors(nativeStyling);
    const QPointF centre(discSide / 2, discSide / 2);
    const double radius = HUDViewModel::ringDiameter / 2;
    const QRectF ring(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);

    painter.save();
    // The track ring is part of the base layer; the arc and the dot ride on it.
    const QColor levelColour = HUDViewModel::levelColor(snapshot_.isMuted, nativeStyling).resolve(colours);
    // Only the drawing keeps to the ring: a volume above 100 % closes it, with the dot at the arc's end,
    // while the number says the level as it is.
    const double level = std::clamp(static_cast<double>(snapshot_.level), 0.0, 1.0);
    const double reach = radius + HUDViewModel::ringLineWidth;
    paintSeeThrough(painter, levelColour, QRectF(centre.x() - reach, centre.y() - reach, 2 * reach, 2 * reach),
                    [&](QPainter& layer, const QColor& colour) {
                        if (level > 0) {
                            // From the bottom of the ring, clockwise on screen (Qt's angles run
                            // counter-clockwise).
                            QPainterPath arc;
                            arc.arcMoveTo(ring, 270);
                            arc.arcTo(ring, 270, -level * 360);
                            layer.setBrush(Qt::NoBrush);
                            layer.setPen(QPen(colour, HUDViewModel::ringLineWidth, Qt::SolidLine, Qt::RoundCap));
                            layer.drawPath(arc);
                        }
                        const QPointF dot = centre + HUDViewModel::pointerCentreOffset(static_cast<float>(level));
                        const double dotRadius = HUDViewModel::pointerDiameter / 2;
                        layer.setPen(Qt::NoPen);
                        layer.setBrush(colour);
                        layer.drawEllipse(dot, dotRadius, dotRadius);
                    });

    // The centre stack: the symbol over the percentage, 4 points apart, centred as a whole.
    const QFont textFont = zeriSystemFont(HUDViewModel::centreTextSize, QFont::DemiBold);
    const QFontMetricsF metrics(textFont);
    const double iconBox = HUDViewModel::centreIconSize * 1.2;
    const double textHeight = metrics.height();
    const double top = centre.y() - (iconBox + HUDViewModel::centreSpacing + textHeight) / 2;
    const QRectF iconRect(centre.x() - iconBox / 2, top, iconBox, iconBox);
    const QRectF textRect(0, top + iconBox + HUDViewModel::centreSpacing, discSide, textHeight);
    const QString text = HUDViewModel::percentText(snapshot_);
    const QString symbol = HUDViewModel::centreSymbol(snapshot_);
    painter.setFont(textFont);
    if (dial.centreShadowOpacity > 0) {
        // A soft shadow (radius 2, one point down) keeps white text legible on bright backdrops.
        QColor shade(0, 0, 0);
        for (const auto& [dy, share] : { std::pair { 1.0, 0.6 }, std::pair { 2.0, 0.25 } }) {
            shade.setAlphaF(static_cast<float>(dial.centreShadowOpacity * share));
            drawCachedText(painter, textRect.translated(0, dy), text, textFont, shade);
            paintSymbol(painter, iconRect.translated(0, dy), symbol, shade);
        }
    }
    paintSymbol(painter, iconRect, symbol, dial.icon.resolve(colours));
    drawCachedText(painter, textRect, text, textFont, dial.text.resolve(colours));
    painter.restore();
}

void ZeriOverlayView::paintGlyph(QPainter& painter, const OverlaySnapshot::Glyph& glyph) const
{
    const QPalette& colours = palette();
    const QFont captionFont = zeriSystemFont(HUDViewModel::glyphCaptionSize, QFont::Medium);
    const QString caption = QString::fromStdString(glyph.caption);
    const double symbolBox = HUDViewModel::glyphSymbolSize * 1.15;
    const QRectF captionBounds = QFontMetricsF(captionFont).boundingRect(
        QRectF(0, 0, discSide, discSide), Qt::AlignHCenter | Qt::TextWordWrap, caption);
    const double height = symbolBox + HUDViewModel::glyphSpacing + captionBounds.height();
    const double top = (discSide - height) / 2;

    // The dial's scheme: white on the shaded clear disc, the palette's colours elsewhere.
    const HUDDialColors scheme
        = HUDViewModel::dialColors(HUDViewModel::usesNativeClearStyling(appearance_, usesNativeClearLiquidGlass_));
    painter.save();
    paintSymbol(painter, QRectF((discSide - symbolBox) / 2, top, symbolBox, symbolBox),
                QString::fromStdString(glyph.systemImage), scheme.text.resolve(colours));
    painter.setFont(captionFont);
    painter.setPen(scheme.icon.resolve(colours));
    painter.drawText(QRectF(0, top + symbolBox + HUDViewModel::glyphSpacing, discSide, captionBounds.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, caption);
    painter.restore();
}

} // namespace tavirel
