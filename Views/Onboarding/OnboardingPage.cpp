#include "Views/Onboarding/OnboardingPage.h"

#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingOverhang.h"
#include "Views/Onboarding/OnboardingPalette.h"

#include <QPaintEvent>
#include <QPainter>

namespace tavirel {

OnboardingPage::OnboardingPage(QWidget* parent) : QWidget(parent)
{
    setPalette(OnboardingPalette::palette());
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
}

void OnboardingPage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRegion(event->region());
    for (QWidget* child : findChildren<QWidget*>()) {
        auto* overhang = dynamic_cast<OnboardingOverhang*>(child);
        if (!overhang || !child->isVisibleTo(this))
            continue;
        const QPoint origin = child->mapTo(this, QPoint(0, 0));
        const QRectF area = overhang->overhangRect().translated(origin);
        if (!event->region().intersects(area.toAlignedRect()))
            continue;
        painter.save();
        painter.translate(origin);
        overhang->paintOverhang(painter);
        painter.restore();
    }
}

OnboardingButton* OnboardingPage::defaultButton() const
{
    for (OnboardingButton* button : findChildren<OnboardingButton*>()) {
        if (button->isDefaultAction() && button->isVisibleTo(this) && button->isEnabled())
            return button;
    }
    return nullptr;
}

bool OnboardingPage::performDefaultAction()
{
    OnboardingButton* button = defaultButton();
    if (!button)
        return false;
    button->click();
    return true;
}

} // namespace tavirel
