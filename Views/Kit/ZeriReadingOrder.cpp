#include "Views/Kit/ZeriReadingOrder.h"

#include "Views/Kit/ZeriGlassSegmentedPicker.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace tavirel {

namespace ZeriReadingOrder {

namespace {

bool isStop(const QWidget* widget, const QWidget* root, const QWidget* keep)
{
    if (widget != keep
        && (!takesKeyboardFocus(widget) || !widget->isEnabled() || !widget->isVisibleTo(root) || widget->focusProxy()))
        return false;
    if (widget->width() <= 0 || widget->height() <= 0)
        return false;
    // A scroll view is not a stop of its own (its content's controls are), and a part of a
    // composite control (a combo box's line edit) is reached through the control.
    if (isPlainScrollView(widget))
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

namespace {

// The stop after (or before) `current` in `stops`, passing over `place` (the hidden widget walked on
// from).
QWidget* stepFrom(const QList<QWidget*>& stops, const QWidget* current, const QWidget* place, bool next)
{
    const qsizetype count = stops.size();
    if (count == 0 || (place && count == 1))
        return nullptr;
    qsizetype at = -1;
    for (qsizetype i = 0; i < count; ++i)
        if (current && (stops[i] == current || stops[i]->isAncestorOf(current)))
            at = i;
    const qsizetype stride = next ? 1 : -1;
    const auto wrap = [count](qsizetype i) { return (i % count + count) % count; };
    qsizetype to = at < 0 ? (next ? 0 : count - 1) : wrap(at + stride);
    if (stops[to] == place)
        to = wrap(to + stride);
    return stops[to];
}

} // namespace

QWidget* nextStop(QWidget* root, bool next)
{
    // The window's own focus: a page embedded in a graphics view keeps its focus to itself.
    QWidget* current = root->window()->focusWidget();
    const bool lost = current && root->isAncestorOf(current) && (!current->isVisible() || !current->isEnabled());
    const QWidget* place = lost ? current : nullptr;
    return stepFrom(orderedStops(root, place), current, place, next);
}

QWidget* nextIn(const QList<QWidget*>& stops, const QWidget* current, bool next)
{
    return stepFrom(stops, current, nullptr, next);
}

bool takesKeyboardFocus(const QWidget* widget)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

bool isPlainScrollView(const QWidget* widget)
{
    return qobject_cast<const QAbstractScrollArea*>(widget) && !qobject_cast<const QTextEdit*>(widget)
        && !qobject_cast<const QPlainTextEdit*>(widget) && !qobject_cast<const QAbstractItemView*>(widget);
}

} // namespace ZeriReadingOrder

} // namespace tavirel
