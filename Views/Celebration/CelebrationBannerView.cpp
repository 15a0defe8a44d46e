/*
 * Draws a fixed-size round banner: a disc in either the opaque window colour or the ZeriGround
 * glass colour, with the emoji, title and subtitle stacked and centred inside it. layout()
 * measures each text wrapped to the padded width and stacks the three rectangles around the
 * vertical middle, and paintBanner() draws the disc and then the texts into those rectangles. A
 * host can call paintBanner() with its own transformed painter; once setPaintedByHost(true) is
 * set, paintEvent draws nothing, so only the host's copy shows. The widget lets mouse events pass
 * through.
 */
#include "Views/Celebration/CelebrationBannerView.h"

#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriGround.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tavirel {

namespace {

// Each font is built anew on every call, so layout() measures with exactly the fonts that
// paintBanner() draws with.
QFont emojiFont()
{
    return zeriSystemFont(CelebrationBannerView::emojiSize, QFont::Normal);
}
QFont titleFont()
{
    return zeriSystemFont(CelebrationBannerView::titleSize, QFont::Bold);
}
QFont subtitleFont()
{
    return zeriSystemFont(CelebrationBannerView::subtitleSize, QFont::Medium);
}

// The same flags are used to measure in layout() and to draw in paintBanner(), so each text wraps
// the same way in both and fits its measured rectangle.
constexpr int wrapped = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

CelebrationBannerView::CelebrationBannerView(const QString& emoji, const QString& title, const QString& subtitle,
                                             bool liquidGlass, QWidget* parent)
    : QWidget(parent), emoji_(emoji), title_(title), subtitle_(subtitle), liquidGlass_(liquidGlass)
{
    // Translucent, so the corners outside the disc stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
    // Assistive technology reads the title as the name and the subtitle as the description.
    setAccessibleName(title_);
    setAccessibleDescription(subtitle_);
}

CelebrationBannerView::Layout CelebrationBannerView::layout() const
{
    // 220 − 2 × 28 = 164 points of text width.
    const double width = side - 2 * horizontalPadding;
    // The very tall bound keeps boundingRect from clipping, so it reports the full wrapped height.
    const QRectF bounds(0, 0, width, 10000);
    const double emojiHeight = QFontMetricsF(emojiFont()).boundingRect(bounds, wrapped, emoji_).height();
    const double titleHeight = QFontMetricsF(titleFont()).boundingRect(bounds, wrapped, title_).height();
    // The subtitle takes all the height it needs, so it wraps rather than being cut short.
    const double subtitleHeight = QFontMetricsF(subtitleFont()).boundingRect(bounds, wrapped, subtitle_).height();
    const double height = emojiHeight + spacing + titleHeight + spacing + subtitleHeight;
    // For example, heights of 46, 22 and 30 give 46 + 6 + 22 + 6 + 30 = 110, so the emoji starts
    // at (220 − 110) / 2 = 55.
    double top = (side - height) / 2;
    Layout layout;
    layout.emoji = QRectF(horizontalPadding, top, width, emojiHeight);
    top += emojiHeight + spacing;
    layout.title = QRectF(horizontalPadding, top, width, titleHeight);
    top += titleHeight + spacing;
    layout.subtitle = QRectF(horizontalPadding, top, width, subtitleHeight);
    return layout;
}

void CelebrationBannerView::paintBanner(QPainter& painter) const
{
    // Saving and restoring returns a host's painter with its opacity, transform and clip
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor disc = palette().color(QPalette::Window);
    // Forced opaque, so a translucent palette colour still gives a solid disc when glass is off.
    disc.setAlpha(255);
    if (liquidGlass_) {
        // The HUD-window material: the window colour, thinned so the desktop shows through.
        disc = ZeriGround::celebrationDisc.colour(palette());
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0, 0, side, side));

    const Layout places = layout();
    painter.setPen(ZeriColor::primary().resolve(palette()));
    painter.setFont(emojiFont());
    painter.drawText(places.emoji, wrapped, emoji_);
    painter.setFont(titleFont());
    painter.drawText(places.title, wrapped, title_);
    // The emoji and title share the primary colour; only the subtitle is drawn in the secondary
    // colour.
    painter.setPen(ZeriColor::secondary().resolve(palette()));
    painter.setFont(subtitleFont());
    painter.drawText(places.subtitle, wrapped, subtitle_);
    painter.restore();
}

void CelebrationBannerView::paintEvent(QPaintEvent*)
{
    // A host that draws the banner itself sets this flag, which stops a second, unscaled copy from
    // being drawn here.
    if (paintedByHost_)
        return;
    QPainter painter(this);
    paintBanner(painter);
}

} // namespace tavirel
