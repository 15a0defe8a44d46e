/*
 * Draws a fixed title as one line, cut with an ellipsis to the widget's width, in a line-high band
 * centred vertically; the alignment places it horizontally.
 */
#include "Views/Lab/StaticTextView.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tavirel {

StaticTextView::StaticTextView(const QString& title, const QFont& font, const QColor& color, Qt::Alignment alignment,
                               const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , color_(color)
    , alignment_(alignment & Qt::AlignHorizontal_Mask)
{
    setFont(font);
    setGeometry(frame);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(title);
}

QString StaticTextView::shownText() const
{
    // The cut is recomputed at each paint, so a resized view shows more or less of the title.
    return QFontMetricsF(font()).elidedText(title_, Qt::ElideRight, width());
}

QRectF StaticTextView::textRect() const
{
    const double lineHeight = QFontMetricsF(font()).height();
    // A 30-high view with a 16-high line puts the band at y = 7.
    return QRectF(0, (height() - lineHeight) / 2, width(), lineHeight);
}

void StaticTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color_);
    painter.setFont(font());
    painter.drawText(textRect(), int(alignment_ | Qt::AlignVCenter | Qt::TextSingleLine), shownText());
}

} // namespace tavirel
