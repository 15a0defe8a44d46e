/*
 * A one-point line that stretches along its orientation and fills its whole rect with the resolved
 * separator colour.
 */
#include "Views/Popover/PopoverDivider.h"

#include "Views/Kit/ZeriColor.h"

#include <QPainter>

namespace tavirel {

PopoverDivider::PopoverDivider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation)
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize PopoverDivider::sizeHint() const
{
    // With the fixed policy, this keeps the cross axis at one point, while the expanding axis
    // takes what the layout gives.
    return QSize(1, 1);
}

void PopoverDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ZeriColor::separator().resolve(this));
}

} // namespace tavirel
