#include "Views/Popover/StatusPopoverPlacement.h"

#include <algorithm>

namespace tavirel::StatusPopoverPlacement {

QRect anchor(const std::optional<QRect>& iconFrame, const QPoint& pointer)
{
    if (iconFrame && !iconFrame->isEmpty())
        return *iconFrame;
    return { pointer, QSize(1, 1) };
}

std::optional<QRect> availableArea(const QRect& anchor, const std::vector<QRect>& screenFrames,
                                   const std::vector<QRect>& availableAreas)
{
    if (availableAreas.empty())
        return std::nullopt;
    const QPoint centre = anchor.center();
    for (size_t i = 0; i < screenFrames.size() && i < availableAreas.size(); ++i)
        if (screenFrames[i].contains(centre))
            return availableAreas[i];
    return availableAreas.front();
}

QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available)
{
    const int maxX = std::max(available.left(), available.right() + 1 - size.width());
    const int x = std::clamp(anchor.center().x() - size.width() / 2, available.left(), maxX);
    const int below = anchor.bottom() + 1 + gap;
    if (below + size.height() <= available.bottom() + 1)
        return { x, std::max(below, available.top()) };
    const int above = anchor.top() - gap - size.height();
    if (above >= available.top())
        return { x, above };
    const int maxY = std::max(available.top(), available.bottom() + 1 - size.height());
    return { x, std::clamp(below, available.top(), maxY) };
}

} // namespace tavirel::StatusPopoverPlacement
