/*
 * Paints the read-out in its own coordinates. It draws a shadowed dark ellipse filling the box, a
 * second dark ellipse inset by padding, and a thin translucent blue rim on the outer ellipse. The
 * symbol and the value are then stacked and centred on the inner area. setContent calls changed()
 * only when either string differs.
 */
#include "Views/Onboarding/OnboardingLiveHUD.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tavirel {

namespace {

const QColor oval = OnboardingPalette::srgb(0.015, 0.022, 0.04);

} // namespace

OnboardingLiveHUD::OnboardingLiveHUD(const QString& systemImage, const QString& value)
    : systemImage_(systemImage), value_(value), shadow_(OnboardingPalette::black(0.7), 20)
{
}

void OnboardingLiveHUD::setContent(const QString& systemImage, const QString& value)
{
    if (systemImage == systemImage_ && value == value_)
        return;
    systemImage_ = systemImage;
    value_ = value;
    changed();
}

QRectF OnboardingLiveHUD::paintBounds() const
{
    // Grows the bounds by the reach of the radius-20 shadow passed to shadow_ in the constructor,
    // so the blur is not clipped.
    return boxGrownBy(OnboardingShadow::reach(20));
}

void OnboardingLiveHUD::paint(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(QPointF(0, 0), boxSize());
    const QRectF inner = outer.adjusted(padding, padding, -padding, -padding);
    QPainterPath outerOval;
    outerOval.addEllipse(outer);
    shadow_.paint(painter, outerOval);
    painter.fillPath(outerOval, oval);
    QPainterPath innerOval;
    innerOval.addEllipse(inner);
    painter.fillPath(innerOval, oval);
    QColor rim = OnboardingPalette::blue();
    rim.setAlphaF(0.26f);
    painter.setPen(QPen(rim, 1));
    painter.drawPath(outerOval);

    // The symbol is 37.4 points square. The stack is the symbol, a 7-point gap, and one line of
    // the value font. For example, with a 36-point line height the stack is 80.4 tall and starts
    // 40.2 above the inner centre.
    const double symbolSide = 34 * 1.1;
    const QFont font = zeriSystemFont(30, QFont::Light);
    const QFontMetricsF metrics(font);
    const double stack = symbolSide + 7 + metrics.height();
    const double top = inner.center().y() - stack / 2;
    SymbolCatalog::paint(painter, QRectF(inner.center().x() - symbolSide / 2, top, symbolSide, symbolSide), systemImage_,
                         OnboardingPalette::primary());
    painter.setFont(font);
    painter.setPen(OnboardingPalette::primary());
    // The text is centred by half its advance. Its baseline sits one ascent below the gap, so the
    // text's top lands 7 points under the symbol.
    painter.drawText(QPointF(inner.center().x() - metrics.horizontalAdvance(value_) / 2,
                             top + symbolSide + 7 + metrics.ascent()),
                     value_);
    painter.restore();
}

} // namespace tavirel
