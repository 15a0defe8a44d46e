/*
 * Computes each animation frame of a page switch: the offset, scale and opacity of the incoming
 * and outgoing pages, and a header rectangle interpolated between the two headers' frames.
 */
#include "Views/Popover/MenuBarPageTransition.h"

#include <algorithm>

namespace tavirel::MenuBarPageTransition {

Frame frame(MenuBarPage from, MenuBarPage to, double progress, double width)
{
    const double fade = std::clamp(progress, 0.0, 1.0);
    const double edge = to == MenuBarPage::main ? -1.0 : 1.0;
    const double removalScale = from == MenuBarPage::main ? mainRemovalScale : detailRemovalScale;
    Frame result;
    // Offset and outgoing scale use the raw progress, so a spring overshoot carries them slightly
    // past rest; only opacity is clamped. Example: to a detail page, width 300, progress 0.5 gives
    // offset 150.
    result.incoming = { edge * (1.0 - progress) * width, 1.0, fade };
    result.outgoing = { 0.0, 1.0 - (1.0 - removalScale) * progress, 1.0 - fade };
    return result;
}

QRectF headerFrame(const QRectF& from, const QRectF& to, double progress)
{
    const auto mix = [progress](double a, double b) { return a + (b - a) * progress; };
    return QRectF(QPointF(mix(from.left(), to.left()), mix(from.top(), to.top())),
                  QPointF(mix(from.right(), to.right()), mix(from.bottom(), to.bottom())));
}

} // namespace tavirel::MenuBarPageTransition
