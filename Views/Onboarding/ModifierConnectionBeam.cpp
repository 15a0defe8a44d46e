#include "Views/Onboarding/ModifierConnectionBeam.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Onboarding/OnboardingPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavirel {

ModifierConnectionBeam::ModifierConnectionBeam() : glow_(OnboardingPalette::blue(0.74), 8) { }

QRectF ModifierConnectionBeam::paintBounds() const
{
    return boxGrownBy(OnboardingShadow::reach(8));
}

void ModifierConnectionBeam::paint(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), size);
    const QPainterPath capsule = zeriCapsule(rect);
    QLinearGradient fill(rect.left(), 0, rect.right(), 0);
    fill.setColorAt(0, Qt::transparent);
    fill.setColorAt(1.0 / 3, OnboardingPalette::blue(0.82));
    fill.setColorAt(2.0 / 3, OnboardingPalette::blue(0.28));
    fill.setColorAt(1, Qt::transparent);
    // The glow follows the line's own opacity, so it fades out towards both ends as the line does.
    glow_.paint(painter, capsule, QBrush(fill));
    painter.fillPath(capsule, fill);
    painter.restore();
}

} // namespace tavirel
