/*
 * Wraps one content widget in a vertical layout padded on every side and paints a faint rounded
 * panel behind it. The fill and the rim share one path.
 */
#include "Views/Onboarding/OnboardingControlSurface.h"

#include "Views/Kit/GlassSurfaceLook.h"

#include "Views/Onboarding/OnboardingPalette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tavirel {

OnboardingControlSurface::OnboardingControlSurface(QWidget* content, QWidget* parent)
    : QWidget(parent), content_(content)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

void OnboardingControlSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel keeps the 1-pixel rim on whole pixels and inside the widget, so
    // its edges are not clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath path = zeriContinuousRoundedRect(bounds, cornerRadius);
    painter.fillPath(path, OnboardingPalette::white(0.045));
    painter.setPen(QPen(OnboardingPalette::white(0.11), 1));
    painter.drawPath(path);
}

} // namespace tavirel
