#include "Views/Kit/ZeriFocusRing.h"

#include "Views/Kit/ZeriColor.h"
#include "Platform/Log/Log.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavirel {

class ZeriFocusRing::Ring final : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    // The ring's outline in this widget's coordinates, and the part of it that may show.
    void setShape(const QRectF& outline, const QRect& visible)
    {
        outline_ = outline;
        visible_ = visible;
        update();
    }
    bool hasShape(const QRectF& outline, const QRect& visible) const { return outline_ == outline && visible_ == visible; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(visible_);
        painter.setBrush(Qt::NoBrush);
        // Two bands from the widget's edge outwards: a 1-pixel line in the label colour (or, where
        // that would not stand out from the accent, the colour of a label on the accent), then the
        // accent. The accent alone vanishes against an accent-filled control (a chosen segment, a
        // prominent button); the line stands 3:1 from the accent, and the accent (the window's one,
        // ZeriColor::accent) 3:1 from every ground outside.
        const double inset = outset - lineWidth / 2;
        const QRectF edge = outline_.adjusted(inset, inset, -inset, -inset);
        const double radius = std::min(std::min(outline_.width(), outline_.height()) / 2, 10.0) - inset;
        const auto band = [&](double from, double to, const QColor& colour) {
            const double middle = (from + to) / 2;
            const double corner = std::max(0.0, radius + middle);
            painter.setPen(QPen(colour, to - from));
            painter.drawRoundedRect(edge.adjusted(-middle, -middle, middle, middle), corner, corner);
        };
        const QColor accent = ZeriColor::accent().resolve(this);
        band(0, 1, ZeriColor::markOn(accent, ZeriColor::primary().resolve(this)));
        band(1, outset, accent);
    }

private:
    QRectF outline_;
    QRect visible_;
};

ZeriFocusRing::~ZeriFocusRing()
{
    delete ring_.data();
}

QRegion ZeriFocusRing::visiblePart(const QWidget* widget)
{
    if (!widget->isVisible())
        return { };
    QRegion part = widget->visibleRegion();
    for (const QObject* child : widget->children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            part += static_cast<const QWidget*>(child)->visibleRegion().translated(static_cast<const QWidget*>(child)->pos());
    return part & widget->rect();
}

namespace {

// Whether a person can see some of `widget` in its window.
bool isInSight(const QWidget* widget)
{
    return !ZeriFocusRing::visiblePart(widget).isEmpty();
}

// The control by the name a screen reader gives it, else by its kind.
QString spokenName(QWidget* widget)
{
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
    return name.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : name;
}

} // namespace

QWidget* ZeriFocusRing::shown() const
{
    return ring_ && ring_->isVisible() && focused_ && isInSight(focused_) ? ring_.data() : nullptr;
}

bool ZeriFocusRing::isAffectedBy(const QWidget* widget) const
{
    if (!focused_ || !widget || widget == ring_.data())
        return false;
    // The widget, its enclosing ones, and any other of its window, which may come over it or leave it.
    return widget == focused_.data() || widget->isAncestorOf(focused_)
        || (!widget->isWindow() && widget->window() == focused_->window());
}

void ZeriFocusRing::follow(QWidget* widget)
{
    focused_ = widget;
    held_ = false;
    QWidget* window = widget->window();
    if (!ring_ || ring_->parentWidget() != window) {
        delete ring_.data();
        ring_ = new Ring(window);
    }
    place();
}

void ZeriFocusRing::place()
{
    if (!focused_ || !ring_ || held_)
        return;
    if (!focused_->isVisible()) {
        ring_->hide();
        return;
    }
    QWidget* window = ring_->parentWidget();
    const QRect widgetRect(focused_->mapTo(window, QPoint(0, 0)), focused_->size());
    const int margin = int(std::ceil(outset + lineWidth));
    const QRect area = widgetRect.adjusted(-margin, -margin, margin, margin).intersected(window->rect());
    // What an enclosing widget hides of the widget (a scroll view's viewport scrolled away from it),
    // the ring leaves out too; once none of the widget is left, no part of a ring shows either.
    QRect seen = widgetRect;
    QRect visible = area;
    for (QWidget* w = focused_->parentWidget(); w && w != window; w = w->parentWidget()) {
        seen &= QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w)) {
            const QWidget* port = scroll->viewport();
            visible &= QRect(port->mapTo(window, QPoint(0, 0)), port->size()).adjusted(-margin, -margin, margin, margin);
        }
    }
    // Nor while another widget covers all of it.
    if (seen.isEmpty() || visible.isEmpty() || !isInSight(focused_)) {
        ring_->hide();
        return;
    }
    const double half = lineWidth / 2;
    const QRectF outline = QRectF(widgetRect.translated(-area.topLeft())).adjusted(-outset + half, -outset + half,
                                                                                   outset - half, outset - half);
    const QRect shownPart = visible.translated(-area.topLeft());
    // Called for every move in the window: only a change reaches the screen (a widget raised over
    // the ring since is one).
    if (ring_->isVisible() && ring_->geometry() == area && ring_->hasShape(outline, shownPart)
        && window->children().constLast() == ring_.data())
        return;
    // Told where it comes to show around another control (a test of the running program waits on it).
    if (!ring_->isVisible() || announced_ != focused_) {
        announced_ = focused_;
        if (Log::category("FocusRing").isDebugEnabled())
            Log::debug("FocusRing", QStringLiteral("The focus ring shows around %1").arg(spokenName(focused_)));
    }
    ring_->setGeometry(area);
    ring_->setShape(outline, shownPart);
    ring_->show();
    ring_->raise();
}

void ZeriFocusRing::drop()
{
    focused_ = nullptr;
    hide();
}

void ZeriFocusRing::hide()
{
    held_ = true;
    if (ring_)
        ring_->hide();
}

} // namespace tavirel
