#include "Views/Kit/ZeriScrollBar.h"

#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriGround.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <algorithm>

namespace tavirel {

namespace {

// `top`, translucent, over the opaque `ground`, as the compositor blends it.
QColor scrollBarBlend(const QColor& top, const QColor& ground)
{
    const float cover = top.alphaF();
    const auto mix = [cover](float t, float g) { return g + (t - g) * cover; };
    return QColor::fromRgbF(mix(top.redF(), ground.redF()), mix(top.greenF(), ground.greenF()),
                            mix(top.blueF(), ground.blueF()));
}

// Where the thumb lies along the bar: its length shows the share of the content in sight, as the
// toolkit's own styles measure it, on a bar without arrow buttons.
QRect scrollBarThumb(const QStyleOptionSlider* bar, const QStyle* style, const QWidget* widget)
{
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? bar->rect.width() : bar->rect.height();
    int thumb = length;
    if (bar->maximum > bar->minimum) {
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        thumb = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
        const int shortest = std::min(length, style->pixelMetric(QStyle::PM_ScrollBarSliderMin, bar, widget));
        thumb = std::clamp(thumb, shortest, length);
    }
    const int start = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                                      bar->upsideDown);
    return horizontal ? QRect(bar->rect.x() + start, bar->rect.y(), thumb, bar->rect.height())
                      : QRect(bar->rect.x(), bar->rect.y() + start, bar->rect.width(), thumb);
}

// Draws and measures the scroll bars it is set on; everything else goes to the program's style.
class ZeriScrollBarStyle final : public QProxyStyle {
public:
    // The groove and the thumb stand this far in from the bar's long sides.
    static constexpr qreal sideInset = 3;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const auto capsule = [&](const QRect& area, const QColor& colour) {
            const QRectF inset = horizontal ? QRectF(area).adjusted(0, sideInset, 0, -sideInset)
                                            : QRectF(area).adjusted(sideInset, 0, -sideInset, 0);
            const qreal radius = std::min(inset.width(), inset.height()) / 2;
            painter->setBrush(colour);
            painter->drawRoundedRect(inset, radius, radius);
        };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        capsule(bar->rect, ZeriScrollBar::grooveColour(bar->palette));
        if (bar->maximum > bar->minimum)
            capsule(scrollBarThumb(bar, this, widget), ZeriScrollBar::thumbColour(bar->palette));
        painter->restore();
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect whole = bar->rect;
        const QRect thumb = scrollBarThumb(bar, this, widget);
        const bool horizontal = bar->orientation == Qt::Horizontal;
        switch (part) {
        case SC_ScrollBarGroove:
            return whole;
        case SC_ScrollBarSlider:
            return thumb;
        case SC_ScrollBarSubPage:
            return horizontal ? QRect(whole.topLeft(), QPoint(thumb.left() - 1, whole.bottom()))
                              : QRect(whole.topLeft(), QPoint(whole.right(), thumb.top() - 1));
        case SC_ScrollBarAddPage:
            return horizontal ? QRect(QPoint(thumb.right() + 1, whole.top()), whole.bottomRight())
                              : QRect(QPoint(whole.left(), thumb.bottom() + 1), whole.bottomRight());
        default:
            return { }; // no arrow buttons
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& point,
                                     const QWidget* widget) const override
    {
        if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider*>(option))
            return QProxyStyle::hitTestComplexControl(control, option, point, widget);
        for (const SubControl part : { SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage })
            if (subControlRect(control, option, part, widget).contains(point))
                return part;
        return SC_None;
    }
};

// One style for every scroll bar of the program, which ends with the application.
QStyle* scrollBarStyle()
{
    static QPointer<ZeriScrollBarStyle> style;
    if (!style) {
        style = new ZeriScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

namespace ZeriScrollBar {

void apply(QScrollBar* bar)
{
    if (bar && bar->style() != scrollBarStyle())
        bar->setStyle(scrollBarStyle());
}

void apply(QAbstractScrollArea* area)
{
    if (!area)
        return;
    apply(area->verticalScrollBar());
    apply(area->horizontalScrollBar());
}

QColor grooveColour(const QPalette& palette)
{
    // The hairline colour of the kit: the label colour at a tenth, so the groove only hints at the
    // bar's length, whatever ground it lies on.
    return ZeriColor::separator().resolve(palette);
}

QColor thumbColour(const QPalette& palette)
{
    const QColor groove = grooveColour(palette);
    double darkest = 1.0;
    double lightest = 0.0;
    for (const QColor& ground : ZeriGround::markGrounds(palette, { })) {
        for (const QColor& under : { ground, scrollBarBlend(groove, ground) }) {
            darkest = std::min(darkest, ZeriColor::luminance(under));
            lightest = std::max(lightest, ZeriColor::luminance(under));
        }
    }
    // A neutral grey halfway between the window and the label colours, moved away from the grounds
    // (deeper on a light palette, lighter on a dark one) until it stands as a mark from all of them.
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const QColor seed = QColor::fromRgbF((text.redF() + window.redF()) / 2, (text.greenF() + window.greenF()) / 2,
                                         (text.blueF() + window.blueF()) / 2);
    return ZeriColor::mark(seed, darkest, lightest, ZeriGround::isDark(palette));
}

} // namespace ZeriScrollBar

} // namespace tavirel
