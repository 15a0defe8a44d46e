#include "Platform/Overlay/OverlayPanel.h"

#include "Platform/Session/AccessibleRole.h"
#include "Platform/X11/X11Stacking.h"

#include <QPainter>
#include <QPaintEvent>

namespace tavirel {

namespace {

constexpr const char* paintedByPanelProperty = "tavirelPaintedByOverlayPanel";

} // namespace

OverlayPanel::OverlayPanel(const QSize& size, std::function<bool()> compositing)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                  | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , compositing_(std::move(compositing))
{
    // Named by its owner after what it shows (the HUD's level, a celebration's title).
    AccessibleRole::set(this, QAccessible::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
}

void OverlayPanel::setContent(QWidget* content, const QRect& frame)
{
    if (content_ && content_ != content)
        clearContent();
    content_ = content;
    contentFrame_ = frame;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(frame);
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setProperty(paintedByPanelProperty, dynamic_cast<OverlayPanelContent*>(content) != nullptr);
    content->show();
    update();
}

void OverlayPanel::clearContent()
{
    if (content_) {
        content_->hide();
        delete content_.data();
    }
    content_ = nullptr;
    update();
}

void OverlayPanel::setPresentation(double scale, double opacity)
{
    if (scale == scale_ && opacity == opacity_)
        return;
    scale_ = scale;
    opacity_ = opacity;
    update();
}

void OverlayPanel::setOpaqueShape(const QRegion& shape)
{
    opaqueShape_ = shape;
    applyShape();
    if (isVisible())
        X11Stacking::declareDrawnShape(windowHandle(), opaqueShape_);
}

void OverlayPanel::present(const QPoint& topLeft)
{
    applyShape();
    move(topLeft);
    // A panel outside the window manager's stacking maps on top; one already up raises itself over
    // windows mapped since.
    if (!isVisible())
        show();
    else
        raise();
    // With a compositor the panel keeps its whole square, since a bounding shape would cut the soft
    // shadow round what it draws; that shape is declared instead, so that what lies under the
    // see-through corners counts as seen. Declared at each showing: the X window may be a new one.
    X11Stacking::declareDrawnShape(windowHandle(), opaqueShape_);
}

bool OverlayPanel::isComposited() const
{
    return compositing_ ? compositing_() : true;
}

void OverlayPanel::applyShape()
{
    if (!isComposited() && !opaqueShape_.isEmpty())
        setMask(opaqueShape_);
    else if (!mask().isEmpty())
        clearMask();
}

bool OverlayPanel::isPaintedByPanel(const QWidget* widget)
{
    return widget && widget->property(paintedByPanelProperty).toBool();
}

void OverlayPanel::paintEvent(QPaintEvent* event)
{
    ++paintCount_;
    Q_UNUSED(event);
    // A translucent window's backing store is cleared to transparent before every paint, so the
    // previous frame never shows through.
    QPainter painter(this);

    auto* painted = dynamic_cast<OverlayPanelContent*>(content_.data());
    if (!painted || content_->isHidden())
        return;
    const bool composited = isComposited();
    const double scale = composited ? scale_ : 1.0;
    const double opacity = composited ? opacity_ : 1.0;
    if (opacity <= 0)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(opacity);
    const QPointF centre = QRectF(contentFrame_).center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
    painter.translate(contentFrame_.topLeft());
    painted->paintInPanel(painter);
}

} // namespace tavirel
