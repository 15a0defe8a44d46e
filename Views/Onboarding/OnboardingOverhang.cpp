/*
 * Overhangs are painted by the enclosing page, not by the widget itself. So a repaint request is
 * turned into an update of the nearest OnboardingPage ancestor, over the affected area mapped into
 * that page's coordinates.
 */
#include "Views/Onboarding/OnboardingOverhang.h"

#include "Views/Onboarding/OnboardingPage.h"

#include <QWidget>

namespace tavirel {

void OnboardingOverhang::requestRepaint(QWidget* widget, const QRectF& rect)
{
    if (!widget)
        return;
    auto* overhang = dynamic_cast<OnboardingOverhang*>(widget);
    // Picks the area to repaint: the given rect, else the overhang rect if the widget is an
    // overhang, else the widget's own rect.
    const QRectF local = !rect.isEmpty() ? rect : overhang ? overhang->overhangRect() : QRectF(widget->rect());
    for (QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (qobject_cast<OnboardingPage*>(ancestor)) {
            const QPoint origin = widget->mapTo(ancestor, QPoint(0, 0));
            // Rounding outward and growing by one pixel on every side covers antialiased edges
            // that fall on fractional coordinates.
            ancestor->update(local.translated(origin).toAlignedRect().adjusted(-1, -1, 1, 1));
            return;
        }
    }
    widget->update();
}

} // namespace tavirel
