/*
 * Paints one tinted symbol as a square centred in the widget, sized by its point size but never
 * larger than the widget.
 */
#include "Views/Lab/SymbolImageView.h"

#include "Platform/Appearance/SymbolCatalog.h"

#include <QPainter>

#include <algorithm>

namespace tavirel {

SymbolImageView::SymbolImageView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
}

void SymbolImageView::setSymbol(const QString& symbol, double pointSize, const QColor& tint, const QString& description)
{
    symbol_ = symbol;
    pointSize_ = pointSize;
    tint_ = tint;
    // With no description, the symbol's name becomes the accessible name.
    setAccessibleName(description.isEmpty() ? symbol : description);
    update();
}

void SymbolImageView::paintEvent(QPaintEvent*)
{
    if (symbol_.isEmpty() || tint_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Point size 13 in a 40 × 10 view gives side 10, moved by (15, 0) to the centre.
    const double side = std::min({ pointSize_, double(width()), double(height()) });
    const QRectF glyph(QPointF(0, 0), QSizeF(side, side));
    SymbolCatalog::paint(painter, glyph.translated(QRectF(rect()).center() - glyph.center()), symbol_, tint_);
}

} // namespace tavirel
