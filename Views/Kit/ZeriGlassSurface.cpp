/*
 * Paints a glass fill behind the surface's children and keeps a child Outline widget, sized to the
 * surface and raised above every later child, that paints the outline over them. Both paints read
 * look(), which picks a look builder by kind and asks the glass flag and the native-glass test
 * again on each call, so no look is cached. Hover and press only set the fill's emphasis, while
 * accessibility-option changes and the glass-flag event trigger repaints.
 */
#include "Views/Kit/ZeriGlassSurface.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include <QChildEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace tavirel {

// Paints the fallback outline above the surface's children; passes every click through.
class ZeriGlassSurface::Outline final : public QWidget {
public:
    // Transparent to mouse events and never focused, so clicks and the keyboard reach the children
    // lying beneath it.
    explicit Outline(ZeriGlassSurface* surface) : QWidget(surface), surface_(surface)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Drawn from the surface's own look and palette, so it holds no state of its own to keep
        // in step.
        paintGlassOutline(p, QRectF(rect()), surface_->look(), surface_->palette());
    }

private:
    ZeriGlassSurface* surface_;
};

// Interactive surfaces start at radius 12 and the others at 14; card() and interactive() then set
// the caller's radius.
ZeriGlassSurface::ZeriGlassSurface(Kind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), cornerRadius_(kind == Kind::interactive ? 12 : 14)
{
    // Only interactive surfaces get hover events, so only they reach the 0.5 hover emphasis.
    setAttribute(Qt::WA_Hover, kind == Kind::interactive);
    outline_ = new Outline(this);
    outline_->setGeometry(rect());
    outline_->raise();
    // The outline is a separate widget, so it needs its own repaint besides the surface's.
    connect(&AccessibilityOptions::shared(), &AccessibilityOptions::changed, this, [this] {
        update();
        outline_->update();
    });
}

ZeriGlassSurface* ZeriGlassSurface::card(double cornerRadius, const std::optional<ZeriColor>& tint, QWidget* parent)
{
    auto* surface = new ZeriGlassSurface(Kind::card, parent);
    surface->setCornerRadius(cornerRadius);
    surface->setTint(tint);
    return surface;
}

ZeriGlassSurface* ZeriGlassSurface::circle(const std::optional<ZeriColor>& tint, QWidget* parent)
{
    auto* surface = new ZeriGlassSurface(Kind::circle, parent);
    surface->setTint(tint);
    return surface;
}

ZeriGlassSurface* ZeriGlassSurface::interactive(double cornerRadius, QWidget* parent)
{
    auto* surface = new ZeriGlassSurface(Kind::interactive, parent);
    surface->setCornerRadius(cornerRadius);
    return surface;
}

void ZeriGlassSurface::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    update();
    // The radius shapes the outline too, and the outline repaints independently of the surface.
    outline_->update();
}

void ZeriGlassSurface::setTint(const std::optional<ZeriColor>& tint)
{
    tint_ = tint;
    update();
}

GlassSurfaceLook ZeriGlassSurface::look() const
{
    const bool enabled = ZeriGlass::isEnabled(this);
    const bool native = ZeriGlass::usesNativeGlass(this);
    switch (kind_) {
    case Kind::card:
        return zeriGlassCardLook(enabled, native, cornerRadius_, tint_);
    case Kind::circle:
        return zeriGlassCircleLook(enabled, native, tint_);
    case Kind::interactive:
        return zeriInteractiveGlassLook(enabled, native, cornerRadius_);
    }
    // Reached only for a value outside the enum; yields a default-constructed look.
    return { };
}

bool ZeriGlassSurface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Children added later must stay under the outline.
        if (outline_ && static_cast<QChildEvent*>(event)->child() != outline_)
            outline_->raise();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        hovered_ = event->type() == QEvent::HoverEnter;
        update();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        pressed_ = event->type() == QEvent::MouseButtonPress;
        update();
        break;
    default:
        // The flag changes the outline's look, and the outline, being its own widget, must be
        // asked to repaint.
        if (event->type() == ZeriGlass::flagChangeEventType())
            outline_->update();
        break;
    }
    return QWidget::event(event);
}

void ZeriGlassSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Pressed wins over hover: pressed gives 1.0, hovered but not pressed 0.5, otherwise 0.
    const double emphasis = pressed_ ? 1.0 : (hovered_ ? 0.5 : 0.0);
    paintGlassFill(p, QRectF(rect()), look(), palette(), emphasis);
}

void ZeriGlassSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The outline must keep covering the whole surface after each resize.
    outline_->setGeometry(rect());
}

} // namespace tavirel
