#include "Views/Onboarding/OnboardingFullscreenEdgeFade.h"

#include "Views/Onboarding/OnboardingPalette.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavirel {

namespace {

// Where each gradient is clear (fractions of the width and of the height).
constexpr double clearFromX = 0.18, clearToX = 0.82;
constexpr double clearFromY = 0.12, clearToY = 0.86;

QLinearGradient horizontal(const QRectF& rect)
{
    QLinearGradient g(rect.left(), 0, rect.right(), 0);
    g.setColorAt(0, OnboardingPalette::black(0.98));
    g.setColorAt(0.07, OnboardingPalette::black(0.48));
    g.setColorAt(clearFromX, OnboardingPalette::black(0));
    g.setColorAt(clearToX, OnboardingPalette::black(0));
    g.setColorAt(0.93, OnboardingPalette::black(0.48));
    g.setColorAt(1, OnboardingPalette::black(0.98));
    return g;
}

QLinearGradient vertical(const QRectF& rect)
{
    QLinearGradient g(0, rect.top(), 0, rect.bottom());
    g.setColorAt(0, OnboardingPalette::black(0.68));
    g.setColorAt(clearFromY, OnboardingPalette::black(0));
    g.setColorAt(clearToY, OnboardingPalette::black(0));
    g.setColorAt(1, OnboardingPalette::black(0.90));
    return g;
}

} // namespace

OnboardingFullscreenEdgeFade::OnboardingFullscreenEdgeFade(const QSizeF& size, QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void OnboardingFullscreenEdgeFade::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    paintLayers(*painter, boundingRect());
}

void OnboardingFullscreenEdgeFade::paintLayers(QPainter& painter, const QRectF& rect)
{
    // Each gradient is filled only where it is not clear: the middle of the canvas costs nothing.
    // Filling the gradients straight onto the canvas is cheaper than copying a picture of them.
    const double w = rect.width(), h = rect.height();
    const QLinearGradient across = horizontal(rect);
    painter.fillRect(QRectF(rect.left(), rect.top(), w * clearFromX, h), across);
    painter.fillRect(QRectF(rect.left() + w * clearToX, rect.top(), w * (1 - clearToX), h), across);
    const QLinearGradient down = vertical(rect);
    painter.fillRect(QRectF(rect.left(), rect.top(), w, h * clearFromY), down);
    painter.fillRect(QRectF(rect.left(), rect.top() + h * clearToY, w, h * (1 - clearToY)), down);
}

} // namespace tavirel
