/*
 * Draws labelled segments of equal width and turns a press and release on the same segment into a
 * selection plus an action. The static segments function computes the shapes from bounds alone,
 * and segmentAt maps a pointer's x back to a segment with the same equal split. pressed_ carries
 * the pressed segment from mouse-down to mouse-up.
 */
#include "Views/Lab/MockupSegmentedControl.h"

#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Lab/MockupColors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavirel {

MockupSegmentedControl::MockupSegmentedControl(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
    , labels_(labels)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(zeriSystemFont(13));
}

QString MockupSegmentedControl::label(int segment) const
{
    // An index outside the labels gives an empty string instead of reading out of range.
    return segment >= 0 && segment < labels_.size() ? labels_[segment] : QString();
}

void MockupSegmentedControl::setSelectedSegment(int segment)
{
    // Any index outside 0 to count - 1 becomes -1, meaning no selection.
    selected_ = segment >= 0 && segment < segmentCount() ? segment : -1;
    update();
}

std::vector<MockupSegmentedControl::Segment> MockupSegmentedControl::segments(const QRectF& bounds, int count,
                                                                              int selected)
{
    std::vector<Segment> out;
    if (count <= 0)
        return out;
    // With 300-wide bounds and 3 segments the cells start at 0, 100 and 200; each is inset by half
    // a point, so neighbouring fills leave a 1-point seam.
    const double width = bounds.width() / count;
    for (int i = 0; i < count; ++i) {
        const QRectF cell(i * width, 0, width, bounds.height());
        // A single segment is both first and last, so it is rounded.
        const bool outer = i == 0 || i == count - 1;
        out.push_back({ cell.adjusted(0.5, 0.5, -0.5, -0.5), outer ? 8.0 : 0.0, i == selected });
    }
    return out;
}

int MockupSegmentedControl::segmentAt(double x) const
{
    if (segmentCount() == 0 || x < 0 || x >= width())
        return -1;
    // With width 300 and 3 segments, x = 150 gives 150 / 100 = 1, the middle segment.
    return int(x / (double(width()) / segmentCount()));
}

void MockupSegmentedControl::mousePressEvent(QMouseEvent* event)
{
    pressed_ = segmentAt(event->position().x());
}

void MockupSegmentedControl::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the widget counts as no segment, so dragging off before releasing cancels
    // the click.
    const int released = rect().contains(event->position().toPoint()) ? segmentAt(event->position().x()) : -1;
    const bool chosen = released >= 0 && released == pressed_;
    // The press is forgotten whether or not a segment is chosen.
    pressed_ = -1;
    if (!chosen)
        return;
    setSelectedSegment(released);
    emit action();
}

void MockupSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const auto shapes = segments(rect(), segmentCount(), selected_);
    for (int i = 0; i < int(shapes.size()); ++i) {
        QPainterPath path;
        path.addRoundedRect(shapes[i].rect, shapes[i].cornerRadius, shapes[i].cornerRadius);
        painter.fillPath(path, shapes[i].selected ? MockupColors::systemBlue() : MockupColors::white(0.16, 1));
        painter.setPen(MockupColors::white());
        // The label is centred in the full cell, not in the inset fill.
        const double width = double(this->width()) / segmentCount();
        painter.drawText(QRectF(i * width, 0, width, height()), Qt::AlignCenter | Qt::TextSingleLine, label(i));
    }
}

} // namespace tavirel
