#include "Views/Onboarding/OnboardingDivider.h"

#include "Views/Onboarding/OnboardingPalette.h"

#include <QPainter>

namespace tavirel {

OnboardingDivider::OnboardingDivider(double opacity, QWidget* parent) : QWidget(parent), opacity_(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OnboardingDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The dark scheme's separator is a light hairline; the pages show it fainter still.
    painter.fillRect(rect(), OnboardingPalette::color(ZeriColor::white().opacity(0.18 * opacity_)));
}

} // namespace tavirel
