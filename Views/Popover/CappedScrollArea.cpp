#include "Views/Popover/CappedScrollArea.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace tavirel {

CappedScrollArea::CappedScrollArea(QWidget* content, int maximumHeight, QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMaximumHeight(maximumHeight);
    // Like a scroll view, it takes every point it is offered, up to its cap.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    content->installEventFilter(this);
}

QSize CappedScrollArea::sizeHint() const
{
    const QWidget* content = widget();
    const int height = content ? content->sizeHint().height() : 0;
    return { content ? content->sizeHint().width() : 0, std::min(height, maximumHeight()) };
}

QSize CappedScrollArea::minimumSizeHint() const
{
    return { 0, std::min(sizeHint().height(), maximumHeight()) };
}

bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The content's height changed (a card came or went): ask the enclosing layout again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace tavirel
