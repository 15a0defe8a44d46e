/*
 * Draws a button as nothing but its label, centred in the given font and colour, and sizes itself
 * to that text.
 */
#include "Views/Onboarding/OnboardingPlainButton.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace tavirel {

OnboardingPlainButton::OnboardingPlainButton(const QString& title, const QFont& font, const QColor& colour,
                                             QWidget* parent)
    : QAbstractButton(parent), font_(font), colour_(colour)
{
    setText(title);
    setAccessibleName(title);
}

QSize OnboardingPlainButton::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    // Width is rounded up plus two pixels of slack and height rounded up, so fractional metrics
    // never clip the label.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + 2,
                 static_cast<int>(std::ceil(metrics.height())));
}

void OnboardingPlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressed reads as the whole label drawn at 55% opacity.
    painter.setOpacity(isDown() ? 0.55 : 1.0);
    painter.setFont(font_);
    painter.setPen(colour_);
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

} // namespace tavirel
