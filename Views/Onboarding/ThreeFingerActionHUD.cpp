/*
 * Draws a dark oval badge holding one three-finger action's symbol, with a shadow beneath and a
 * faint blue rim. The action is the only state that changes what is drawn, and setAction asks for
 * a repaint only when it really changes.
 */
#include "Views/Onboarding/ThreeFingerActionHUD.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Platform/Locale/TextFromUtf8.h"

#include <QPainter>
#include <QPainterPath>

namespace tavirel {

ThreeFingerActionHUD::ThreeFingerActionHUD(ThreeFingerAction action)
    : action_(action), shadow_(OnboardingPalette::black(0.72), 18)
{
}

void ThreeFingerActionHUD::setAction(ThreeFingerAction action)
{
    if (action == action_)
        return;
    action_ = action;
    changed();
}

QString ThreeFingerActionHUD::accessibilityText() const
{
    return textFromUtf8(title(action_));
}

QRectF ThreeFingerActionHUD::paintBounds() const
{
    // The shadow spreads past the oval, so the painted area is the box grown by the shadow's
    // reach. The 18 here must stay equal to the radius given to shadow_ in the constructor, or the
    // shadow's edge gets cut off.
    return boxGrownBy(OnboardingShadow::reach(18));
}

void ThreeFingerActionHUD::paint(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(QPointF(0, 0), size);
    QPainterPath oval;
    oval.addEllipse(rect);
    shadow_.paint(painter, oval);
    painter.fillPath(oval, OnboardingPalette::srgb(0.012, 0.018, 0.032));
    QColor rim = OnboardingPalette::blue();
    rim.setAlphaF(0.25f);
    painter.setPen(QPen(rim, 1));
    painter.drawPath(oval);
    const double side = 43 * 1.1;
    SymbolCatalog::paint(painter, QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                         textFromUtf8(systemImageName(action_)), OnboardingPalette::primary());
    painter.restore();
}

} // namespace tavirel
