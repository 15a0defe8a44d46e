#include "Views/Lab/HUDPreviewView.h"

#include "Views/HUD/OverlayWindowController.h"
#include "Views/HUD/ZeriOverlayView.h"
#include "Views/Kit/ZeriColorScheme.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavirel {

namespace {

constexpr double hudRadius = 110; // half the 220-point circle

QColor srgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

HUDPreviewView::HUDPreviewView(HUDAppearanceMode appearance, HUDPreviewBackground background,
                               std::optional<OverlayPosition> position, bool usesNativeClearLiquidGlass,
                               std::function<bool()> compositing, QWidget* parent)
    : QWidget(parent)
    , appearance_(appearance)
    , background_(background)
    , position_(position)
    , usesNativeClearLiquidGlass_(usesNativeClearLiquidGlass)
    , hud_(new ZeriOverlayView(snapshot(), appearance, usesNativeClearLiquidGlass, std::move(compositing), this))
{
    setFixedSize(side, side);
    // The backdrop also sets the colour scheme the HUD draws in.
    setPalette(zeriSchemePalette(background == HUDPreviewBackground::light ? ZeriColorScheme::light : ZeriColorScheme::dark));
    const QPointF centre = hudCentre(position);
    hud_->setGeometry(int(centre.x() - hudRadius), int(centre.y() - hudRadius), int(2 * hudRadius), int(2 * hudRadius));
    // The preview paints the HUD itself, so that its shadow can reach past the circle's frame the way
    // the floating panel lets it.
    hud_->hide();
}

OverlaySnapshot HUDPreviewView::snapshot()
{
    return OverlaySnapshot(ControlTarget::volume, 0.72f, false, 0.0);
}

QPointF HUDPreviewView::hudCentre(std::optional<OverlayPosition> position)
{
    if (!position)
        return QPointF(side / 2.0, side / 2.0);
    // The origin is the circle's lower-left corner with y pointing up; the view's y points down.
    const ScreenPoint origin = OverlayWindowController::visibleHUDOrigin(*position, ScreenRect { 0, 0, side, side });
    return QPointF(origin.x + hudRadius, side - origin.y - hudRadius);
}

void HUDPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    if (background_ == HUDPreviewBackground::light) {
        gradient.setColorAt(0, srgb(1, 1, 1));
        gradient.setColorAt(0.5, srgb(0.86, 0.92, 0.96));
        gradient.setColorAt(1, srgb(0.70, 0.84, 0.90));
    } else {
        gradient.setColorAt(0, srgb(0, 0, 0));
        gradient.setColorAt(0.5, srgb(0.08, 0.12, 0.16));
        gradient.setColorAt(1, srgb(0.18, 0.28, 0.35));
    }
    painter.fillRect(rect(), gradient);
    painter.translate(hud_->geometry().topLeft());
    hud_->paintInPanel(painter);
}

} // namespace tavirel
