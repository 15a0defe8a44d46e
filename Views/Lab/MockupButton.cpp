/*
 * Paints a borderless button as one group: an optional symbol and an elided title, both in a
 * single tint, placed by a horizontal alignment. Each setter stores its value and schedules a
 * repaint.
 */
#include "Views/Lab/MockupButton.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Lab/MockupColors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tavirel {

MockupButton::MockupButton(const QRect& frame, QWidget* parent) : QAbstractButton(parent), tint_(MockupColors::label())
{
    setGeometry(frame);
    setFocusPolicy(Qt::NoFocus);
}

void MockupButton::setSymbol(const QString& symbol, const QString& description)
{
    symbol_ = symbol;
    setAccessibleDescription(description);
    update();
}

void MockupButton::setContentTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

void MockupButton::setTextAlignment(Qt::Alignment alignment)
{
    // Vertical bits are dropped because the group is always centred vertically when painted.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void MockupButton::paintEvent(QPaintEvent*)
{
    // With neither symbol nor title nothing is painted, leaving an invisible click area.
    if (symbol_.isEmpty() && text().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const double glyph = symbol_.isEmpty() ? 0 : metrics.height() * 0.95;
    const double gap = symbol_.isEmpty() || text().isEmpty() ? 0 : 4;
    // The title gets what the glyph and gap leave: with a 20-high line the glyph is 19, so a
    // 100-wide button allows at most 100 - 19 - 4 = 77 points of text.
    const double textWidth = std::min(metrics.horizontalAdvance(text()), width() - glyph - gap);
    const double groupWidth = glyph + gap + textWidth;
    double x = 0;
    // Left alignment keeps x at 0; centring splits the spare width evenly on both sides.
    if (alignment_ & Qt::AlignHCenter)
        x = (width() - groupWidth) / 2;
    else if (alignment_ & Qt::AlignRight)
        x = width() - groupWidth;
    if (glyph > 0)
        SymbolCatalog::paint(painter, QRectF(x, (height() - glyph) / 2, glyph, glyph), symbol_, tint_);
    painter.setPen(tint_);
    painter.setFont(font());
    const QRectF textArea(x + glyph + gap, 0, textWidth, height());
    painter.drawText(textArea, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                     metrics.elidedText(text(), Qt::ElideRight, textWidth));
}

} // namespace tavirel
