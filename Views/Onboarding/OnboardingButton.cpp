/*
 * Draws the tour's buttons from a table of looks indexed by style and pressed state. `syncPressed`
 * is connected to both `pressed` and `released` and moves `press_` between 0 and 1. `paintEvent`
 * and `paintOverhang` read `press_` to scale the body and to blend two prebuilt glows.
 * `shownOpacity` adds dimming while the button is disabled. Only the primary style has a glow,
 * which is drawn outside the widget through the overhang interface. Hit testing and the body
 * outline both use `shape()`.
 */
#include "Views/Onboarding/OnboardingButton.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace tavirel {

namespace {

double interpolate(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

} // namespace

OnboardingButton::Look OnboardingButton::look(OnboardingButtonStyle style, bool pressed)
{
    const QColor blue = OnboardingPalette::blue();
    switch (style) {
    case OnboardingButtonStyle::primary: {
        QLinearGradient fill(0, 0, 0, 1);
        fill.setCoordinateMode(QGradient::ObjectMode);
        // The blue in its fill form on the tour's black window: deep enough for the white label, and
        // standing from the window as a mark.
        const double ground = ZeriColor::luminance(OnboardingPalette::palette().color(QPalette::Window));
        fill.setColorAt(0, ZeriColor::fill(OnboardingPalette::srgb(0.15, 0.55, 1.0), ground, ground, true));
        fill.setColorAt(1, ZeriColor::fill(OnboardingPalette::srgb(0.02, 0.28, 0.95), ground, ground, true));
        // Fields follow the `Look` declaration. The primary look has a minimum label width of 188
        // and a blue glow. At rest the glow is 34 % with radius 12; pressed it is 20 % with radius
        // 5, and the button shrinks to 0.98 scale and 0.9 opacity.
        return { zeriSystemFont(17, QFont::DemiBold), Qt::white, 188, QMarginsF(24, 13, 24, 13), 12, QBrush(fill),
            OnboardingPalette::white(0.15), 1, OnboardingPalette::withAlpha(blue, pressed ? 0.20 : 0.34), pressed ? 5.0 : 12.0, pressed ? 0.98 : 1.0,
            pressed ? 0.9 : 1.0 };
    }
    case OnboardingButtonStyle::secondary:
        return { zeriSystemFont(17, QFont::DemiBold), OnboardingPalette::primary(), 164, QMarginsF(22, 13, 22, 13), 12,
            QBrush(OnboardingPalette::white(pressed ? 0.10 : 0.055)), OnboardingPalette::white(0.12), 1, std::nullopt, 0, pressed ? 0.98 : 1.0, 1.0 };
    case OnboardingButtonStyle::outline:
        return { zeriSystemFont(16, QFont::DemiBold), blue, 0, QMarginsF(20, 11, 20, 11), 11,
            QBrush(OnboardingPalette::withAlpha(blue, pressed ? 0.12 : 0.05)), OnboardingPalette::withAlpha(blue, 0.72), 1.2, std::nullopt, 0, 1.0, 1.0 };
    }
    // Reached only for a value outside the three enumerators, which falls back to the primary
    // look.
    return look(OnboardingButtonStyle::primary, pressed);
}

void OnboardingButton::setDefaultAction(bool isDefault)
{
    ZeriKeyboardRule::setDefaultButton(this, isDefault);
}

bool OnboardingButton::isDefaultAction() const
{
    return ZeriKeyboardRule::isDefaultButton(this);
}

OnboardingButton::OnboardingButton(const QString& title, OnboardingButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , press_(0, [this] {
        // Each animation frame repaints the body and also asks the overhang host to repaint the
        // glow drawn outside the widget.
        update();
        OnboardingOverhang::requestRepaint(this);
    })
    , restingGlow_(look(OnboardingButtonStyle::primary, false).glow.value(), 12)
    , pressedGlow_(look(OnboardingButtonStyle::primary, true).glow.value(), 5)
{
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::ArrowCursor);
    // Both signals go to one slot, which reads `isDown()` rather than relying on which signal
    // fired.
    connect(this, &QAbstractButton::pressed, this, &OnboardingButton::syncPressed);
    connect(this, &QAbstractButton::released, this, &OnboardingButton::syncPressed);
}

void OnboardingButton::setDimsWhenDisabled(bool dims)
{
    dimsWhenDisabled_ = dims;
    update();
}

double OnboardingButton::shownOpacity() const
{
    // Dimming applies only after `setDimsWhenDisabled(true)` and only while disabled. For a
    // primary button half pressed and disabled: 0.42 × blend(1.0, 0.9, 0.5) = 0.42 × 0.95 = 0.399.
    const double dim = dimsWhenDisabled_ && !isEnabled() ? disabledOpacity : 1.0;
    const double p = press_.value();
    return dim * interpolate(look(style_, false).opacity, look(style_, true).opacity, p);
}

void OnboardingButton::syncPressed()
{
    const bool pressed = isDown();
    // A signal that leaves the state unchanged returns here, so an animation already running is
    // not restarted.
    if (pressed == shownPressed_)
        return;
    shownPressed_ = pressed;
    // Only the primary style eases over `pressTransition`; secondary and outline switch at once.
    if (style_ == OnboardingButtonStyle::primary)
        press_.animateTo(pressed ? 1 : 0, pressTransition);
    else
        press_.jumpTo(pressed ? 1 : 0);
}

void OnboardingButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Enabling or disabling changes `shownOpacity`, so both the body and the overhang glow need
    // repainting.
    if (event->type() == QEvent::EnabledChange) {
        update();
        OnboardingOverhang::requestRepaint(this);
    }
}

QSize OnboardingButton::sizeHint() const
{
    const Look l = look(style_, false);
    const QFontMetricsF metrics(l.font);
    // The label is at least `minimumLabelWidth` wide. A primary title 100 points wide gives
    // max(188, 100) + 24 + 24 = 236 points.
    const double label = std::max(l.minimumLabelWidth, metrics.horizontalAdvance(text()));
    return QSize(static_cast<int>(std::ceil(label + l.padding.left() + l.padding.right())),
                 static_cast<int>(std::ceil(metrics.height() + l.padding.top() + l.padding.bottom())));
}

QPainterPath OnboardingButton::shape() const
{
    return zeriContinuousRoundedRect(QRectF(rect()), look(style_, false).cornerRadius);
}

bool OnboardingButton::hitButton(const QPoint& pos) const
{
    // Clicks in the corners outside the rounded outline do not press the button.
    return shape().contains(QPointF(pos));
}

QRectF OnboardingButton::overhangRect() const
{
    if (style_ != OnboardingButtonStyle::primary)
        return { };
    // The reach of radius 12 matches the resting glow, the larger of the two.
    const double reach = OnboardingShadow::reach(12);
    return QRectF(rect()).adjusted(-reach, -reach, reach, reach);
}

void OnboardingButton::paintOverhang(QPainter& painter)
{
    if (style_ != OnboardingButtonStyle::primary)
        return;
    // The glow tightens as the button is pressed: blend the resting and the pressed glow.
    const double p = std::clamp(press_.value(), 0.0, 1.0);
    const double opacity = painter.opacity() * shownOpacity();
    const QPointF centre = QRectF(rect()).center();
    // The glow uses the same scale about the centre as `paintEvent`, so it shrinks with the body.
    const double scale = interpolate(1.0, look(style_, true).scale, p);
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    // The weights add up to 1. At p = 0.25 the resting glow draws at 75 % and the pressed glow at
    // 25 % of the opacity.
    painter.setOpacity(opacity * (1 - p));
    restingGlow_.paint(painter, shape());
    painter.setOpacity(opacity * p);
    pressedGlow_.paint(painter, shape());
    painter.restore();
}

void OnboardingButton::paintEvent(QPaintEvent*)
{
    const double p = std::clamp(press_.value(), 0.0, 1.0);
    // Fill, stroke and label switch to the pressed look halfway through the press, while scale and
    // opacity change smoothly.
    const Look l = look(style_, p >= 0.5);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(shownOpacity());
    const QRectF bounds(rect());
    const double scale = interpolate(1.0, look(style_, true).scale, p);
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    const QPainterPath path = shape();
    painter.fillPath(path, l.fill);
    // Insetting by half the stroke width keeps the whole stroke inside the fill. The corner radius
    // shrinks by the same amount so the outline stays concentric.
    const double inset = l.strokeWidth / 2;
    painter.setPen(QPen(l.stroke, l.strokeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(zeriContinuousRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), l.cornerRadius - inset));
    painter.setFont(l.font);
    painter.setPen(l.label);
    // The label is laid out in the unscaled bounds; the painter's transform shrinks it with the
    // body.
    painter.drawText(bounds, Qt::AlignCenter, text());
}

} // namespace tavirel
