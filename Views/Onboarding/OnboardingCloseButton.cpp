/*
 * A circular close button without a bezel. It has a fixed square size, never takes focus, accepts
 * clicks only inside the inscribed circle, and draws an "xmark" symbol that fades to 60 % while
 * pressed.
 */
#include "Views/Onboarding/OnboardingCloseButton.h"

#include "Platform/Appearance/SymbolCatalog.h"

#include "Views/Onboarding/OnboardingPalette.h"

#include <QPainter>

namespace tavirel {

OnboardingCloseButton::OnboardingCloseButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    setAccessibleName(QString::fromLatin1(accessibilityLabel));
}

bool OnboardingCloseButton::hitButton(const QPoint& pos) const
{
    // Adding half a pixel measures from the pixel's centre. In the 28-point frame, pixel (0, 13)
    // is 13.5 from the centre (14, 14), which is inside the radius of 14. Corner pixel (0, 0) is
    // about 19 away and misses.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return d.x() * d.x() + d.y() * d.y() <= (side / 2.0) * (side / 2.0);
}

void OnboardingCloseButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    // The symbol at 13 points, semibold: about a 13-point square.
    const double glyph = 13;
    const QRectF box(QRectF(rect()).center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
    SymbolCatalog::paint(painter, box, QStringLiteral("xmark"), OnboardingPalette::white(0.58));
}

} // namespace tavirel
