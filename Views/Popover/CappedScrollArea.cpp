#include "Views/Popover/CappedScrollArea.h"

#include "Views/Kit/ZeriScrollBar.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

namespace tavirel {

CappedScrollArea::CappedScrollArea(QWidget* content, int maximumHeight, QWidget* parent, int sparePadding)
    : QScrollArea(parent)
    , sparePadding_(sparePadding)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A thumb that stands out from its groove, whatever the look and the palette.
    ZeriScrollBar::apply(this);
    setMaximumHeight(maximumHeight);
    // Tab goes to the controls inside, never to the scroll view itself.
    setFocusPolicy(Qt::NoFocus);
    // Like a scroll view, it takes every point it is offered, up to its cap.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setWidget(content);
    // setWidget turns the content's background fill on; the cards sit on the popover's own surface.
    content->setAutoFillBackground(false);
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
    return { 0, std::min({ sizeHint().height(), maximumHeight(), minimumBodyHeight }) };
}

bool CappedScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The content's height changed (a card came or went): ask the enclosing layout again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        choosePolicy();
    }
    return QScrollArea::eventFilter(watched, event);
}

void CappedScrollArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    choosePolicy();
}

void CappedScrollArea::choosePolicy()
{
    const QWidget* content = widget();
    if (!content || sparePadding_ <= 0)
        return;
    const int overflow = content->minimumSizeHint().height() - height();
    setVerticalScrollBarPolicy(overflow > sparePadding_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace tavirel
