/*
 * Holds a value in a range and paints its track, fill and knob from a geometry that a static
 * function computes. Presses and left-button drags map the pointer's x to a value and send the
 * action when it changes.
 */
#include "Views/Lab/MockupSlider.h"

#include "Views/Lab/MockupColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavirel {

MockupSlider::MockupSlider(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void MockupSlider::setValue(double value)
{
    // The upper bound is raised to the minimum when the range is inverted, because std::clamp
    // needs low not above high.
    value_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
    update();
}

void MockupSlider::setRange(double minimum, double maximum)
{
    minimum_ = minimum;
    maximum_ = maximum;
    // Re-clamps the current value into the new range without sending the action.
    setValue(value_);
}

MockupSlider::Geometry MockupSlider::geometry(const QRectF& bounds, double value, double minimum, double maximum)
{
    // A range narrower than 1 counts as 1 wide. Value 0.25 in 0…1 on a 200-wide track gives
    // fraction 0.25, a 50-wide fill and a knob spanning x 41 to 59.
    const double fraction = (value - minimum) / std::max(1.0, maximum - minimum);
    const QRectF track(0, bounds.center().y() - 2, bounds.width(), 4);
    const double end = track.width() * fraction;
    // The 18-point knob is centred on the fill's end, so at the minimum half of it lies left of x
    // = 0.
    return { fraction, track, QRectF(0, track.top(), end, 4),
        QRectF(end - 9, bounds.center().y() - 9, 18, 18) };
}

void MockupSlider::track(double x)
{
    // A zero-width slider maps every pointer position to the minimum.
    const double fraction = width() > 0 ? std::clamp(x / width(), 0.0, 1.0) : 0.0;
    const double next = minimum_ + fraction * (maximum_ - minimum_);
    // An unchanged value sends no action, so a drag that stays on one value sends it only once.
    if (next == value_)
        return;
    setValue(next);
    emit action();
}

void MockupSlider::mousePressEvent(QMouseEvent* event)
{
    track(event->position().x());
}

void MockupSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        track(event->position().x());
}

void MockupSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry shape = geometry(rect(), value_, minimum_, maximum_);
    QPainterPath track;
    track.addRoundedRect(shape.track, 2, 2);
    painter.fillPath(track, MockupColors::white(0.25, 1));
    if (shape.fill.width() > 0) {
        QPainterPath fill;
        fill.addRoundedRect(shape.fill, 2, 2);
        painter.fillPath(fill, MockupColors::systemBlue());
    }
    QPainterPath knob;
    knob.addEllipse(shape.knob);
    painter.fillPath(knob, MockupColors::white());
}

} // namespace tavirel
