/*
 * Quiet buttons that show a label with no chrome, plus a white rounded highlight that fades in
 * under the pointer and grows stronger, with a slight shrink, while pressed. zeriHoverButtonLook
 * maps the pressed, hover and enabled state to a target look. The widget animates its fill opacity
 * and scale towards that look whenever hover or the down state changes, and paintEvent draws the
 * animated values. Subclasses replace the label through labelSize() and paintLabel().
 */
#include "Views/Kit/ZeriHoverButton.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace tavirel {

ZeriHoverButtonLook zeriHoverButtonLook(bool pressed, bool hovering, bool enabled)
{
    // Starts with no fill. For example, pressed and hovering gives fill 0.13 and scale 0.98,
    // because the pressed test is checked first.
    ZeriHoverButtonLook look { 0.0, pressed ? 0.98 : 1.0, enabled ? ZeriColor::primary() : ZeriColor::secondary() };
    if (pressed)
        look.fillOpacity = 0.13;
    else if (hovering)
        look.fillOpacity = 0.075;
    return look;
}

// The animated values start at the rest look (no fill, scale 1), so the first paint matches it.
ZeriHoverButton::ZeriHoverButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , symbol_(symbol)
    , labelFont_(zeriFont(ZeriTextStyle::body))
    , fill_(0.0, zeriUpdateOnFrame(this))
    , scale_(1.0, zeriUpdateOnFrame(this))
{
    setText(text);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // These signals cover mouse presses; event() catches other changes of the down state.
    connect(this, &QAbstractButton::pressed, this, &ZeriHoverButton::syncPressed);
    connect(this, &QAbstractButton::released, this, &ZeriHoverButton::syncPressed);
}

void ZeriHoverButton::setSymbol(const QString& symbol)
{
    symbol_ = symbol;
    // The symbol and the font change the label's size, so the layout must ask for the size hint
    // again.
    updateGeometry();
    update();
}

void ZeriHoverButton::setLabelFont(const QFont& font)
{
    labelFont_ = font;
    updateGeometry();
    update();
}

ZeriHoverButtonLook ZeriHoverButton::targetLook() const
{
    return zeriHoverButtonLook(isDown(), hovering_, isEnabled());
}

QSizeF ZeriHoverButton::labelSize() const
{
    return zeriLabelSize(symbol_, text(), labelFont_);
}

void ZeriHoverButton::paintLabel(QPainter& painter, const QRectF& rect, const QColor& foreground)
{
    paintZeriLabel(painter, rect, symbol_, text(), labelFont_, foreground);
}

QSize ZeriHoverButton::sizeHint() const
{
    const QSizeF s = labelSize();
    const QMargins m = contentsMargins();
    // The label size is rounded up, then margins added: a 40.2 by 17.5 label with 8 on every side
    // gives 57 by 34.
    return QSize(int(std::ceil(s.width())) + m.left() + m.right(), int(std::ceil(s.height())) + m.top() + m.bottom());
}

QSize ZeriHoverButton::minimumSizeHint() const
{
    // The button never shrinks below its label plus margins.
    return sizeHint();
}

void ZeriHoverButton::setHovering(bool hovering)
{
    // Enter and HoverEnter both arrive for one entry; this guard keeps the second from restarting
    // the fade.
    if (hovering == hovering_)
        return;
    hovering_ = hovering;
    // Hover animates only the fill; the scale changes only with the pressed state.
    fill_.animateTo(targetLook().fillOpacity, zeriHoverButtonHoverTransition);
}

void ZeriHoverButton::syncPressed()
{
    // shownPressed_ is the state last animated to, so the call after every event starts an
    // animation only on a real change.
    if (isDown() == shownPressed_)
        return;
    shownPressed_ = isDown();
    const ZeriHoverButtonLook look = targetLook();
    fill_.animateTo(look.fillOpacity, zeriHoverButtonPressTransition);
    scale_.animateTo(look.scale, zeriHoverButtonPressTransition);
}

bool ZeriHoverButton::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::Enter:
        setHovering(true);
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        setHovering(false);
        break;
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
    const bool handled = QAbstractButton::event(event);
    // The down state also changes without pressed()/released() (a drag off the button, a key).
    syncPressed();
    return handled;
}

void ZeriHoverButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(rect());
    // Scaling about the centre: move the origin to the centre, scale, then move back.
    const double scale = scale_.value();
    p.translate(frame.center());
    p.scale(scale, scale);
    p.translate(-frame.center());
    const double opacity = fill_.value();
    if (opacity > 0)
        p.fillPath(zeriContinuousRoundedRect(frame, zeriHoverButtonCornerRadius), ZeriColor::white().opacity(opacity).resolve(this));
    // The label's colour from the palette's active colours: a disabled button's label is the secondary
    // colour, not the secondary of the palette's disabled text, which is dimmed already and, dimmed
    // twice, no longer reads (the update item saying "Downloading 42%").
    QPalette colours = palette();
    colours.setCurrentColorGroup(QPalette::Active);
    paintLabel(p, QRectF(contentsRect()), targetLook().foreground.resolve(colours));
}

} // namespace tavirel
