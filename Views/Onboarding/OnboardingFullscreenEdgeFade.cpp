#include "Views/Onboarding/OnboardingFullscreenEdgeFade.h"

#include "Views/Onboarding/OnboardingPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavirel {

namespace {

// Where each gradient is clear (fractions of the width and of the height): nothing is drawn there.
constexpr double clearFromX = 0.18, clearToX = 0.82;
constexpr double clearFromY = 0.12, clearToY = 0.86;

} // namespace

std::vector<QRectF> OnboardingFullscreenEdgeFade::drawnAreas() const
{
    const double w = size().width(), h = size().height();
    return {
        QRectF(0, 0, w * clearFromX, h),
        QRectF(w * clearToX, 0, w * (1 - clearToX), h),
        QRectF(w * clearFromX, 0, w * (clearToX - clearFromX), h * clearFromY),
        QRectF(w * clearFromX, h * clearToY, w * (clearToX - clearFromX), h * (1 - clearToY)),
    };
}

void OnboardingFullscreenEdgeFade::paintLayers(QPainter& painter, const QRectF& rect)
{
    QLinearGradient horizontal(rect.left(), 0, rect.right(), 0);
    horizontal.setColorAt(0, OnboardingPalette::black(0.98));
    horizontal.setColorAt(0.07, OnboardingPalette::black(0.48));
    horizontal.setColorAt(clearFromX, OnboardingPalette::black(0));
    horizontal.setColorAt(clearToX, OnboardingPalette::black(0));
    horizontal.setColorAt(0.93, OnboardingPalette::black(0.48));
    horizontal.setColorAt(1, OnboardingPalette::black(0.98));
    painter.fillRect(rect, horizontal);

    QLinearGradient vertical(0, rect.top(), 0, rect.bottom());
    vertical.setColorAt(0, OnboardingPalette::black(0.68));
    vertical.setColorAt(clearFromY, OnboardingPalette::black(0));
    vertical.setColorAt(clearToY, OnboardingPalette::black(0));
    vertical.setColorAt(1, OnboardingPalette::black(0.90));
    painter.fillRect(rect, vertical);
}

} // namespace tavirel
