/*
 * A push button that picks its look again at every paint. zeriGlassButtonStyle turns the
 * native-glass test and the prominent flag into one of four styles, and paintEvent fills that
 * style's shape before centring a symbol-and-text label on it. The size comes from the control
 * size's metrics plus the label's measured width. Setters that change the label or the size call
 * updateGeometry, while the rest only repaint. Hover, tracked in event(), and the pressed state
 * set how strongly the fill is drawn, and the button also repaints when the shared accessibility
 * options change.
 */
#include "Views/Kit/ZeriGlassButton.h"

#include "Platform/Appearance/AccessibilityOptions.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QPainter>

#include <cmath>

namespace tavirel {

// Native glass picks between the two glass styles and its absence between the two bordered ones;
// for example, native false with prominent true gives borderedProminent.
ZeriButtonStyle zeriGlassButtonStyle(bool native, bool prominent)
{
    if (native)
        return prominent ? ZeriButtonStyle::glassProminent : ZeriButtonStyle::glass;
    return prominent ? ZeriButtonStyle::borderedProminent : ZeriButtonStyle::bordered;
}

namespace {

struct ButtonMetrics {
    int height;
    int horizontalPadding;
};

// Small gives a height of 20 with padding 9; every other size gives 24 with padding 12.
ButtonMetrics metrics(ZeriControlSize size)
{
    return size == ZeriControlSize::small ? ButtonMetrics { 20, 9 } : ButtonMetrics { 24, 12 };
}

constexpr double borderedCornerRadius = 6;

} // namespace

ZeriGlassButton::ZeriGlassButton(const QString& text, const QString& symbol, bool prominent, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), prominent_(prominent)
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A change of these options can change the compositor state that the native-glass test reads,
    // so the next paint may pick another style.
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, qOverload<>(&QWidget::update));
}

void ZeriGlassButton::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    // The symbol is part of the measured label, so the size hint changes with it.
    updateGeometry();
    update();
}

void ZeriGlassButton::setProminent(bool prominent)
{
    prominent_ = prominent;
    update();
}

void ZeriGlassButton::setControlSize(ZeriControlSize size)
{
    size_ = size;
    updateGeometry();
    update();
}

void ZeriGlassButton::setDestructive(bool destructive)
{
    destructive_ = destructive;
    update();
}

ZeriButtonStyle ZeriGlassButton::buttonStyle() const
{
    return zeriGlassButtonStyle(ZeriGlass::usesNativeGlass(this), prominent_);
}

QFont ZeriGlassButton::labelFont() const
{
    return zeriFont(size_ == ZeriControlSize::small ? ZeriTextStyle::subheadline : ZeriTextStyle::body);
}

QSize ZeriGlassButton::sizeHint() const
{
    const ButtonMetrics m = metrics(size_);
    const QSizeF label = zeriLabelSize(symbol_, text(), labelFont());
    // The height is fixed by the metrics. For example, a regular button whose label measures 40.3
    // wide gets a width of ceil(40.3) + 2 × 12 = 65 and a height of 24. With a fixed size policy,
    // this is the button's size.
    return QSize(int(std::ceil(label.width())) + 2 * m.horizontalPadding, m.height);
}

bool ZeriGlassButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        // Only hover enter and leave change hovering_; every event still goes on to the base
        // class.
        hovering_ = event->type() == QEvent::HoverEnter;
        update();
    }
    return QAbstractButton::event(event);
}

void ZeriGlassButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.45);
    const ZeriButtonStyle style = buttonStyle();
    const bool dark = ZeriColor::isDark(palette());
    // The half-pixel inset keeps the antialiased outline inside the widget's rectangle.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Emphasis is 1 while pressed, 0.5 while hovered and 0 otherwise. A hovered bordered button is
    // therefore filled at 0.10 + 0.05 × 0.5 = 0.125 opacity.
    const double emphasis = isDown() ? 1.0 : (hovering_ ? 0.5 : 0.0);
    // A prominent button's fill is the window's accent (or the red in its fill form), with its label
    // in the colour that reads on it; a plain destructive one says so in the red that reads as text.
    const ZeriColor accent = destructive_ ? ZeriColor::red().asFill() : ZeriColor::accent();
    QColor foreground = (destructive_ ? ZeriColor::red().asText() : ZeriColor::primary()).resolve(this);

    switch (style) {
    case ZeriButtonStyle::glass:
        paintNativeGlass(p, zeriCapsule(frame), QColor(0, 0, 0, 0), dark, emphasis);
        break;
    case ZeriButtonStyle::glassProminent: {
        const QPainterPath path = zeriCapsule(frame);
        // The accent is filled first so that the glass drawn next lies over it.
        p.fillPath(path, accent.resolve(this));
        // The faint glass of a dark pane, whatever the palette: the light one would lift the fill
        // away from its white label.
        paintNativeGlass(p, path, accent.resolve(this), true, emphasis);
        foreground = ZeriColor::labelOn(accent.resolve(this));
        break;
    }
    case ZeriButtonStyle::bordered:
        p.fillPath(zeriContinuousRoundedRect(frame, borderedCornerRadius),
                   ZeriColor::primary().opacity(0.10 + 0.05 * emphasis).resolve(this));
        break;
    case ZeriButtonStyle::borderedProminent: {
        QColor fill = accent.resolve(this);
        // This style shows only the press, by darkening the fill; hovering does not change it.
        if (isDown())
            fill = fill.darker(115);
        p.fillPath(zeriContinuousRoundedRect(frame, borderedCornerRadius), fill);
        foreground = ZeriColor::labelOn(accent.resolve(this));
        break;
    }
    }

    const QFont font = labelFont();
    const QSizeF label = zeriLabelSize(symbol_, text(), font);
    // The label is capped at the width left inside the padding. For example, a regular button 65
    // wide allows at most 41, and a longer label is given only that space.
    const double labelWidth = std::min(label.width(), double(width()) - 2 * metrics(size_).horizontalPadding);
    const QRectF labelRect((width() - labelWidth) / 2.0, 0, labelWidth, height());
    paintZeriLabel(p, labelRect, symbol_, text(), font, foreground);
}

} // namespace tavirel
