/*
 * Stores an on/off state and paints a pill-shaped track with a knob, both placed by a static
 * geometry function; a mouse press toggles the state and sends the action.
 */
#include "Views/Lab/MockupSwitch.h"

#include "Views/Lab/MockupColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavirel {

MockupSwitch::MockupSwitch(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void MockupSwitch::setState(bool on)
{
    state_ = on;
    update();
}

void MockupSwitch::performClick()
{
    setState(!state_);
    emit action();
}

void MockupSwitch::mousePressEvent(QMouseEvent*)
{
    performClick();
}

MockupSwitch::Geometry MockupSwitch::geometry(const QRectF& bounds, bool on)
{
    // The inset is 12 % of the height but at least 1: 24-high bounds give 2.88, a track 18.24
    // high, a 14.24 knob and a corner radius of 9.12.
    const double verticalInset = std::max(1.0, 0.12 * bounds.height());
    const QRectF track = bounds.adjusted(1, verticalInset, -1, -verticalInset);
    const double knob = track.height() - 4;
    // The knob sits 2 points inside the track's right end when on and its left end when off.
    const double x = on ? track.right() - knob - 2 : track.left() + 2;
    return { track, track.height() / 2, QRectF(x, track.top() + 2, knob, knob) };
}

void MockupSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Geometry shape = geometry(rect(), state_);
    QPainterPath track;
    track.addRoundedRect(shape.track, shape.cornerRadius, shape.cornerRadius);
    // When off, the track is a dark grey instead of blue.
    painter.fillPath(track, state_ ? MockupColors::systemBlue() : MockupColors::white(0.22, 1));
    QPainterPath knob;
    knob.addEllipse(shape.knob);
    painter.fillPath(knob, MockupColors::white());
}

} // namespace tavirel
