#include "Views/Kit/ZeriFocusRing.h"

#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriKeyboardRule.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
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

void ZeriFocusRing::ringFocused(QWidget* widget)
{
    if (ZeriFocusRing* ring = ZeriKeyboardRule::ring(); ring && widget && widget->hasFocus()
        && ZeriKeyboardRule::takesKeyboardFocus(widget))
        ring->follow(widget);
}

QWidget* ZeriFocusRing::shownRing()
{
    ZeriFocusRing* ring = ZeriKeyboardRule::ring();
    return ring && ring->ring_ && ring->ring_->isVisible() ? ring->ring_.data() : nullptr;
}

QWidget* ZeriFocusRing::ringedWidget()
{
    return shownRing() ? ZeriKeyboardRule::ring()->focused_.data() : nullptr;
}

QWidget* ZeriFocusRing::keyboardFocusWidget()
{
    ZeriFocusRing* ring = ZeriKeyboardRule::ring();
    return ring ? ring->focused_.data() : nullptr;
}

bool ZeriFocusRing::isAffectedBy(const QWidget* widget) const
{
    return focused_ && widget && (widget == focused_.data() || widget->isAncestorOf(focused_));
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
    hide();
}

void ZeriFocusRing::hide()
{
    if (ring_)
        ring_->hide();
}

namespace ZeriReadingOrder {

namespace {

bool isStop(const QWidget* widget, const QWidget* root, const QWidget* keep)
{
    if (widget != keep
        && (!ZeriKeyboardRule::takesKeyboardFocus(widget) || !widget->isEnabled() || !widget->isVisibleTo(root) || widget->focusProxy()))
        return false;
    if (widget->width() <= 0 || widget->height() <= 0)
        return false;
    // A scroll view is not a stop of its own (its content's controls are), and a part of a
    // composite control (a combo box's line edit) is reached through the control.
    if (ZeriKeyboardRule::isPlainScrollView(widget))
        return false;
    for (const QWidget* p = widget->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p))
            return false;
    return true;
}

// The scroll view nearest to `root` that holds `widget` in its content; null when none does.
QScrollArea* outermostScrollArea(const QWidget* widget, const QWidget* root)
{
    QScrollArea* found = nullptr;
    for (QWidget* p = widget->parentWidget(); p && p != root; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p); scroll && scroll->widget() && scroll->widget()->isAncestorOf(widget))
            found = scroll;
    return found;
}

// The stops under `root`, with `keep` among them even where it can no longer take the focus (so that
// the focus it loses goes on from its place). A scroll view's content is read as one block where the
// scroll view lies, whatever it scrolls to: all of it before what follows the scroll view.
QList<QWidget*> orderedStops(QWidget* root, const QWidget* keep)
{
    struct Entry {
        QWidget* widget;     // a stop, or
        QScrollArea* block;  // a scroll view whose content's stops come here
        QPointF centre;
    };
    std::vector<Entry> entries;
    std::vector<QScrollArea*> blocks;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!isStop(widget, root, keep))
            continue;
        if (QScrollArea* block = outermostScrollArea(widget, root)) {
            if (std::find(blocks.begin(), blocks.end(), block) != blocks.end())
                continue;
            blocks.push_back(block);
            entries.push_back({ nullptr, block, QRectF(block->mapTo(root, QPoint(0, 0)), QSizeF(block->size())).center() });
            continue;
        }
        entries.push_back({ widget, nullptr, QRectF(widget->mapTo(root, QPoint(0, 0)), QSizeF(widget->size())).center() });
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
        for (size_t i = start; i < end; ++i) {
            if (entries[i].widget)
                ordered << entries[i].widget;
            else
                ordered << orderedStops(entries[i].block->widget(), keep);
        }
        start = end;
    }
    return ordered;
}

} // namespace

QList<QWidget*> chain(QWidget* root)
{
    return orderedStops(root, nullptr);
}

namespace {

void focusStop(QWidget* root, QWidget* target, Qt::FocusReason reason)
{
    for (QWidget* p = target->parentWidget(); p && p != root; p = p->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
            scroll->ensureWidgetVisible(target);
            break;
        }
    }
    const bool ringAgain = target->hasFocus() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
    target->setFocus(reason);
    // Coming back to the control that has the focus (the only one of its page) moves nothing: the
    // key still shows where the focus is.
    if (ringAgain)
        ZeriFocusRing::ringFocused(target);
}

} // namespace

QWidget* firstStop(QWidget* root)
{
    const QList<QWidget*> widgets = chain(root);
    if (widgets.isEmpty())
        return nullptr;
    QWidget* first = widgets.constFirst();
    // A set of options is entered at the one that is chosen.
    if (auto* picker = qobject_cast<ZeriGlassSegmentedPicker*>(first->parentWidget())) {
        const auto selected = ZeriGlassSegmentedPicker::selectedIndex(picker->segments(), picker->selection());
        if (QWidget* chosen = selected ? picker->segmentButton(*selected) : nullptr; chosen && widgets.contains(chosen))
            return chosen;
    }
    return first;
}

bool focusFirst(QWidget* root, Qt::FocusReason reason)
{
    QWidget* target = firstStop(root);
    if (!target)
        return false;
    focusStop(root, target, reason);
    return true;
}

bool focusNext(QWidget* root, bool next, Qt::FocusReason reason)
{
    // The window's own focus: a page embedded in a graphics view keeps its focus to itself.
    QWidget* current = root->window()->focusWidget();
    // Where the focused widget has just been hidden or disabled, the walk goes on from its place.
    const bool lost = current && root->isAncestorOf(current) && (!current->isVisible() || !current->isEnabled());
    const QWidget* place = lost ? current : nullptr;
    const QList<QWidget*> widgets = orderedStops(root, place);
    const qsizetype count = widgets.size();
    if (count == 0 || (place && count == 1))
        return false;
    qsizetype at = -1;
    for (qsizetype i = 0; i < count; ++i)
        if (widgets[i] == current || widgets[i]->isAncestorOf(current))
            at = i;
    const qsizetype stride = next ? 1 : -1;
    const auto wrap = [count](qsizetype i) { return (i % count + count) % count; };
    qsizetype to = at < 0 ? (next ? 0 : count - 1) : wrap(at + stride);
    if (widgets[to] == place)
        to = wrap(to + stride);
    focusStop(root, widgets[to], reason);
    return true;
}

bool moveFocus(QWidget* root, bool next)
{
    const Qt::FocusReason keyboard = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    QWidget* current = root->window()->focusWidget();
    const bool displaced = current && (!current->isVisible() || !current->isEnabled());
    if (!displaced)
        return focusNext(root, next, keyboard);
    const Qt::FocusReason reason = current == ZeriFocusRing::keyboardFocusWidget() ? keyboard : Qt::OtherFocusReason;
    // Out of a page that went away: into the shown one from its start.
    if (current != root && !root->isAncestorOf(current))
        return focusFirst(root, reason);
    return focusNext(root, next, reason);
}

} // namespace ZeriReadingOrder

} // namespace tavirel
