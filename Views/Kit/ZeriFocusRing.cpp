#include "Views/Kit/ZeriFocusRing.h"

#include "Views/Kit/ZeriColor.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsProxyWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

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

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(visible_);
        QColor colour = ZeriColor::accent().resolve(this);
        colour.setAlphaF(0.85f);
        painter.setPen(QPen(colour, lineWidth));
        painter.setBrush(Qt::NoBrush);
        const double radius = std::min(std::min(outline_.width(), outline_.height()) / 2, 10.0);
        painter.drawRoundedRect(outline_, radius, radius);
    }

private:
    QRectF outline_;
    QRect visible_;
};

namespace {

ZeriFocusRing* instance = nullptr;

bool takesKeyboardFocus(const QWidget* widget)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

} // namespace

ZeriFocusRing::ZeriFocusRing() : QObject(qApp) { }

void ZeriFocusRing::install()
{
    if (instance || !qApp)
        return;
    instance = new ZeriFocusRing;
    qApp->installEventFilter(instance);
    QObject::connect(instance, &QObject::destroyed, [] { instance = nullptr; });
}

QWidget* ZeriFocusRing::shownRing()
{
    return instance && instance->ring_ && instance->ring_->isVisible() ? instance->ring_.data() : nullptr;
}

QWidget* ZeriFocusRing::ringedWidget()
{
    return shownRing() ? instance->focused_.data() : nullptr;
}

bool ZeriFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* widget = qobject_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        if (widget && fromKeyboard && takesKeyboardFocus(widget))
            follow(widget);
        else if (widget && widget != focused_.data() && widget != ring_.data())
            drop();
        break;
    }
    case QEvent::FocusOut:
        if (watched == focused_.data())
            drop();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (focused_ && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == focused_.data() || widget->isAncestorOf(focused_))
                place();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ZeriFocusRing::follow(QWidget* widget)
{
    focused_ = widget;
    QWidget* window = widget->window();
    if (!ring_ || ring_->parentWidget() != window) {
        delete ring_.data();
        ring_ = new Ring(window);
    }
    place();
}

void ZeriFocusRing::place()
{
    if (!focused_ || !ring_)
        return;
    if (!focused_->isVisible()) {
        ring_->hide();
        return;
    }
    QWidget* window = ring_->parentWidget();
    const QRect widgetRect(focused_->mapTo(window, QPoint(0, 0)), focused_->size());
    const int margin = int(std::ceil(outset + lineWidth));
    const QRect area = widgetRect.adjusted(-margin, -margin, margin, margin).intersected(window->rect());
    // What an enclosing scroll view hides of the widget, the ring leaves out too.
    QRect visible = area;
    for (QWidget* w = focused_->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(w)) {
            const QWidget* port = scroll->viewport();
            visible &= QRect(port->mapTo(window, QPoint(0, 0)), port->size()).adjusted(-margin, -margin, margin, margin);
        }
    }
    if (visible.isEmpty()) {
        ring_->hide();
        return;
    }
    ring_->setGeometry(area);
    const double half = lineWidth / 2;
    ring_->setShape(QRectF(widgetRect.translated(-area.topLeft())).adjusted(-outset + half, -outset + half, outset - half,
                                                                            outset - half),
                    visible.translated(-area.topLeft()));
    ring_->show();
    ring_->raise();
}

void ZeriFocusRing::drop()
{
    focused_ = nullptr;
    if (ring_)
        ring_->hide();
}

namespace ZeriReadingOrder {

QList<QWidget*> chain(QWidget* root)
{
    struct Entry {
        QWidget* widget;
        QPointF centre;
    };
    std::vector<Entry> entries;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!takesKeyboardFocus(widget) || !widget->isEnabled() || !widget->isVisibleTo(root) || widget->focusProxy())
            continue;
        if (widget->width() <= 0 || widget->height() <= 0)
            continue;
        // A scroll view is not a stop of its own (its content's controls are), and a part of a
        // composite control (a combo box's line edit) is reached through the control.
        if (qobject_cast<QAbstractScrollArea*>(widget) && !qobject_cast<QTextEdit*>(widget)
            && !qobject_cast<QPlainTextEdit*>(widget) && !qobject_cast<QAbstractItemView*>(widget))
            continue;
        bool part = false;
        for (QWidget* p = widget->parentWidget(); p && p != root; p = p->parentWidget())
            part = part || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p);
        if (part)
            continue;
        // Where it lies with every enclosing scroll view at its start, so that scrolling to the
        // focused control never reorders the chain.
        QPointF at = widget->mapTo(root, QPoint(0, 0));
        for (QWidget* p = widget->parentWidget(); p && p != root; p = p->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(p); scroll && scroll->widget())
                at -= scroll->widget()->pos();
        entries.push_back({ widget, QRectF(at, QSizeF(widget->size())).center() });
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.centre.y() < b.centre.y(); });
    // Rows: a widget whose centre lies within a few points of the row's first joins it.
    constexpr double sameRow = 10;
    QList<QWidget*> ordered;
    for (size_t start = 0; start < entries.size();) {
        size_t end = start + 1;
        while (end < entries.size() && entries[end].centre.y() - entries[start].centre.y() <= sameRow)
            ++end;
        std::stable_sort(entries.begin() + long(start), entries.begin() + long(end),
                         [](const Entry& a, const Entry& b) { return a.centre.x() < b.centre.x(); });
        for (size_t i = start; i < end; ++i)
            ordered << entries[i].widget;
        start = end;
    }
    return ordered;
}

bool focusNext(QWidget* root, bool next)
{
    const QList<QWidget*> widgets = chain(root);
    if (widgets.isEmpty())
        return false;
    // The window's own focus: a page embedded in a graphics view keeps its focus to itself.
    QWidget* current = root->window()->focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < widgets.size(); ++i)
        if (widgets[i] == current || widgets[i]->isAncestorOf(current))
            at = i;
    const qsizetype count = widgets.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : ((at + (next ? 1 : -1)) % count + count) % count;
    QWidget* target = widgets[to];
    for (QWidget* p = target->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(target);
            break;
        }
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace ZeriReadingOrder

} // namespace tavirel
